// Writes a planned show into a data directory: its scripts, a link to each photo, the
// saver's own pictures and music, and a marker that says this tool wrote the folder.
#pragma once

#include <string>
#include <vector>

#include "tools/make-show/ShowPlan.h"

// The marker file, one written name a line.
inline constexpr const char* kShowMarker = ".lumo-brivane-make-show";

// The files of the demo show that every data directory needs.
extern const std::vector<std::string> kSystemFiles;

struct ShowWriteResult {
    bool ok = false;
    std::string message;  // one line when not ok
    int copiedPhotos = 0;  // photos copied because a link could not be made
};

// The folder that holds the system files: share/lumo-brivane beside the installed
// program, else `uninstalledData`. Empty when neither holds them all.
std::string FindSystemFiles(const std::string& executable, const std::string& uninstalledData);

// Writes `show` into `outDir`. A folder that exists, is not empty and has no marker is
// left alone unless `force`; a folder with a marker loses the files the marker lists
// first. `photoPaths` are the photos in show order, `photoFolders` the folders they came
// from (the show is never written into one of them).
ShowWriteResult WriteShow(const PlannedShow& show, const std::vector<std::string>& photoPaths,
                          const std::vector<std::string>& photoFolders, const std::string& systemDir,
                          const std::string& outDir, bool force);
