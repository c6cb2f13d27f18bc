#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "GameRoot.h"
#include "qm.h"

// QM_INSTALLED_ROOT: the installed data folder relative to this program's folder, fixed by the build.
int main(int argc, char** argv) {
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.action != CommandLine::Action::Play) {
        std::fputs(line.text.c_str(), line.action == CommandLine::Action::UsageError ? stderr : stdout);
        return exitStatusOf(line.action);
    }
    if (!enterGameRoot("quillmoor", QM_INSTALLED_ROOT)) {
        return 1;
    }
    return real_main();
}
