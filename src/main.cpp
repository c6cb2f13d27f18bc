#include "qm.h"

// There are no command-line options.
int main(int, char**) {
    return real_main();
}
