#pragma once
// The file services the engine needs: existence and readability tests, whole-file reads, folder
// creation and atomic replacement of a file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// Writes `bytes` to a temporary file in the same folder, flushes it to disk and renames it over
// `path`. Returns "" on success, else a description of the error; on failure the previous file at
// `path` is left as it was and no temporary file remains.
std::string KSWriteFileAtomically(const std::string& path, std::string_view bytes);

// `folder` and `name` joined with one "/".
std::string KSPathJoin(std::string_view folder, std::string_view name);
