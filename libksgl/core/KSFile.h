#pragma once
// The file services the engine needs: existence and readability tests, whole-file reads, folder
// creation and atomic replacement of a file.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

bool KSFileExists(const std::string& path);
bool KSFileReadable(const std::string& path);
bool KSFileWritable(const std::string& path);
bool KSIsDirectory(const std::string& path);

// The largest file KSReadFile reads (the game's data files are far smaller).
inline constexpr std::size_t kMaxReadFileSize = 64u << 20;

// The whole content of a file, or nothing when it cannot be read. A missing file is silent; anything
// that is not a regular file (a folder, a pipe, a device) and a file above kMaxReadFileSize are refused
// with a log line.
std::optional<std::string> KSReadFile(const std::string& path);

// Creates a folder and any missing parents. True when the folder exists afterwards.
bool KSCreateDirectories(const std::string& path);

// Writes `bytes` to a temporary file in the same folder ("PATH.XXXXXX"), flushes it to disk, renames it
// over `path` and flushes the folder. Returns "" on success, else a description of the error; on failure
// the previous file at `path` is left as it was and no temporary file remains. A program killed in the
// middle leaves `path` whole (the old or the new content) and at most the temporary file beside it.
std::string KSWriteFileAtomically(const std::string& path, std::string_view bytes);

// Makes `copy` hold what the file at `path` holds now, replacing an earlier `copy` in one step. It is a
// hard link where the file system has them (nothing is copied: a file that is only ever replaced through
// KSWriteFileAtomically keeps its old content under the link), else a copy written with
// KSWriteFileAtomically. `path` is never changed; on failure `copy` is as it was. Returns "" on
// success, else a description of the error. Killed in the middle, it leaves at most a temporary
// sibling of `copy` ("COPY.XXXXXX").
std::string KSKeepCopy(const std::string& path, const std::string& copy);

// Removes the temporary files that a program killed in the middle of KSWriteFileAtomically or KSKeepCopy
// left in `folder`: "NAME.XXXXXX" (six letters or digits) for each NAME that `of_file` accepts, last
// written at least `min_age` ago (a younger one may be another running program's save in progress).
// Returns the paths removed, sorted.
std::vector<std::string> KSRemoveStaleTemporaryFiles(const std::string& folder,
                                                     const std::function<bool(std::string_view)>& of_file,
                                                     std::chrono::seconds min_age = std::chrono::minutes(1));

// `folder` and `name` joined with one "/".
std::string KSPathJoin(std::string_view folder, std::string_view name);
// The folder that holds `path`: "." for a bare name, "/" for a file at the root.
std::string KSFolderOf(const std::string& path);
