/*
 * Puts a planned show on disk. FindSystemFiles picks the directory that holds the saver's fixed
 * files, and WriteShow takes that directory, checks the output folder, clears what an earlier run
 * listed there, then writes scripts, photo links and system files. Every name written is collected
 * and saved in the marker at the very end, and the next run reads that list to learn what it may
 * delete. The refusals over an unsuitable output folder come before the first change on disk.
 */
#include "tools/make-show/ShowWriter.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

// One list serves both the search and the copy: a name added here must also exist in the system
// directory, or HasAllSystemFiles stops accepting that directory.
const std::vector<std::string> kSystemFiles = {"normal.bmp", "over.bmp",  "push.bmp",   "white.jpg",      "live.bmp",
                                               "tape6.bmp",  "tape9.bmp", "tape12.bmp", "teempo_150.mp3"};

namespace {

bool HasAllSystemFiles(const fs::path& dir) {
    std::error_code error;
    for (const std::string& name : kSystemFiles)
        if (!fs::is_regular_file(dir / name, error)) return false;
    return true;
}

// True when `inner` is `outer` or lies inside it.
bool IsWithin(const fs::path& inner, const fs::path& outer) {
    // Compares whole path components, not characters, so /home/photos2 does not count as lying
    // inside /home/photos.
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

bool WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing first brings a full disk to light while the result can still be returned; a failed
    // open also ends up as false here.
    return static_cast<bool>(out.flush());
}

// A plain name this tool could have written: no folder part, no dot files.
bool IsPlainName(const std::string& name) {
    // Guards the deletions driven by the marker: an empty line would stand for the folder itself,
    // and a leading dot covers "..".
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos;
}

}  // namespace

std::string FindSystemFiles(const std::string& executable, const std::string& uninstalledData) {
    std::error_code error;
    const fs::path exe = fs::weakly_canonical(executable, error);
    if (!error) {
        // Two parents up from the program: /usr/bin/tool gives /usr/share/lumo-brivane. Links were
        // resolved above, so the real location of the program counts.
        const fs::path installed = exe.parent_path().parent_path() / "share" / "lumo-brivane";
        if (HasAllSystemFiles(installed)) return installed.string();
    }
    if (!uninstalledData.empty() && HasAllSystemFiles(uninstalledData)) return uninstalledData;
    return {};
}

ShowWriteResult WriteShow(const PlannedShow& show, const std::vector<std::string>& photoPaths,
                          const std::vector<std::string>& photoFolders, const std::string& systemDir,
                          const std::string& outDir, bool force) {
    ShowWriteResult result;
    std::error_code error;
    // The weak form accepts a folder that does not exist yet, and resolving links lets the check
    // below recognise a link that leads into a photo folder.
    const fs::path out = fs::weakly_canonical(fs::absolute(outDir, error), error);
    if (error) {
        result.message = outDir + ": cannot use this folder (" + error.message() + ")";
        return result;
    }
    for (const std::string& folder : photoFolders) {
        std::error_code folderError;
        const fs::path photos = fs::weakly_canonical(fs::absolute(folder, folderError), folderError);
        if (!folderError && IsWithin(out, photos)) {
            result.message = outDir + ": is a photo folder or inside one; the photo folders are never written to";
            return result;
        }
    }
    const fs::path marker = out / kShowMarker;
    if (fs::exists(out, error)) {
        if (!fs::is_directory(out, error)) {
            result.message = outDir + ": exists and is not a folder";
            return result;
        }
        if (fs::exists(marker, error)) {
            // Ours: take away what the last run wrote.
            std::ifstream in(marker);
            std::string name;
            // Removing a symbolic link deletes the link and not its target, so the linked photos
            // survive this.
            while (std::getline(in, name))
                if (IsPlainName(name)) fs::remove(out / name, error);
        } else if (!fs::is_empty(out, error) && !force) {
            result.message = outDir + ": holds files this tool did not write; choose another --out or add --force";
            return result;
        }
    }
    // An existing folder is no error here, which is why the error code is tested and not the
    // returned bool.
    fs::create_directories(out, error);
    if (error) {
        result.message = outDir + ": cannot make the folder (" + error.message() + ")";
        return result;
    }

    std::vector<std::string> written;
    auto fail = [&](const std::string& what) {
        result.message = what;
        return result;
    };
    for (const ShowFile& file : show.files) {
        if (!WriteText(out / file.name, file.text)) return fail((out / file.name).string() + ": cannot write");
        written.push_back(file.name);
    }
    for (size_t i = 0; i < photoPaths.size() && i < show.photoNames.size(); ++i) {
        const fs::path link = out / show.photoNames[i];
        // A link cannot be created over an existing name, so an old entry has to go first.
        fs::remove(link, error);
        // A relative target would be looked up from the link's own folder, not from the current
        // directory, so it is made absolute.
        const fs::path target = fs::absolute(photoPaths[i], error);
        std::error_code linkError;
        fs::create_symlink(target, link, linkError);
        if (linkError) {
            std::error_code copyError;
            fs::copy_file(target, link, fs::copy_options::overwrite_existing, copyError);
            if (copyError) return fail(link.string() + ": cannot link or copy the photo (" + copyError.message() + ")");
            ++result.copiedPhotos;
        }
        written.push_back(show.photoNames[i]);
    }
    for (const std::string& name : kSystemFiles) {
        std::error_code copyError;
        // Copying onto a leftover link would write through it into its target; removing the name
        // first makes the copy a new file.
        fs::remove(out / name, copyError);
        fs::copy_file(fs::path(systemDir) / name, out / name, fs::copy_options::overwrite_existing, copyError);
        if (copyError) return fail((out / name).string() + ": cannot copy (" + copyError.message() + ")");
        written.push_back(name);
    }
    std::string list;
    for (const std::string& name : written) list += name + "\n";
    if (!WriteText(marker, list)) return fail(marker.string() + ": cannot write");
    result.ok = true;
    return result;
}
