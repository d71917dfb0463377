#pragma once
// The app's folders: Documents, Library, Library/Caches and the temporary folder,
// all under one root. The app's root is $MIS_HOME, else ~/.mis-teacher, else (no
// HOME) a folder of this user's own in the system's temporary folder; tests point it
// at a fresh temporary folder.
//
// The data is this user's alone (the store keeps the password and the session id):
// the root and every folder made here are created 0700.
#include <string>

namespace platform::paths {

std::string root();
// Sets the root and creates the four folders under it.
void setRoot(const std::string& root);
// Why the root may not be used, or empty when it may: the fallback in the shared
// temporary folder is refused when it cannot be made a private folder of this user
// (see ownPrivateFolder). The app stops rather than keep its data there.
std::string rootFailure();

// Makes `path` a folder of this user's alone: created 0700 when missing (its parent
// must exist); an existing one must be a real folder (not a link) owned by this user
// that nobody else may write to, and is then closed to everyone else (0700). Returns
// why it cannot be, or empty when it is.
std::string ownPrivateFolder(const std::string& path);

// Creates the missing folders of `path`, each 0700, and closes the last one to other
// users when it is this user's and was left open (by an earlier version of the app).
void makePrivateFolders(const std::string& path);

std::string documents();
std::string library();
std::string caches();
std::string temporary();

} // namespace platform::paths
