// Files and folders of the player's data, private to the user: folders 0700, files 0600.
#pragma once

#include <string>

namespace engine::store {

// Creates the folder and any missing parents with mode 0700 and narrows an existing folder of this
// user to 0700. False with `error` when the folder cannot be made.
bool MakePrivateFolder(const std::string& path, std::string& error);
// Creates the file with mode 0600 when missing and narrows an existing plain file of this user to
// 0600. False with `error` when the path cannot be such a file (a folder in its place, for one).
bool MakePrivateFile(const std::string& path, std::string& error);
// The first of "<path><tag>1", "<path><tag>2", ... that names nothing yet.
std::string FirstFreeName(const std::string& path, const std::string& tag);
// Writes `size` bytes to a new file beside `path`, syncs it, renames it over `path` and syncs the
// folder: a kill at any moment leaves either no file or the whole of it. Mode 0600.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string& error);

}  // namespace engine::store
