#pragma once
// The app's folders: Documents, Library, Library/Caches and the temporary folder,
// all under one root. The app's root is $MIS_HOME, else ~/.mis-teacher; tests
// point it at a fresh temporary folder.
#include <string>

namespace platform::paths {

std::string root();
// Sets the root and creates the four folders under it.
void setRoot(const std::string& root);

std::string documents();
std::string library();
std::string caches();
std::string temporary();

} // namespace platform::paths
