#pragma once
// The library lists of the settings file (app/SettingsSchema.h: FileList): library number N's
// machine files and sheet files, read and written the one way both programs and the library
// page use.
#include <string>
#include <string_view>
#include <vector>

#include "app/SettingsSchema.h"
#include "platform/SettingsLocation.h"

class TIniFile;

// The library number as the start reads it (a hand-written "03" or a word reads as the
// number the start takes).
std::string CurrentLibraryNumber(const TIniFile& settings);

// The paths (CP932) listed for library `libraryNumber`, up to the first missing or empty key,
// at most the list's MostFiles.
std::vector<std::string> ReadFileList(const TIniFile& settings, const Settings::FileList& list,
                                      const std::string& libraryNumber);
// The current library's (CurrentLibraryNumber).
std::vector<std::string> ReadCurrentFileList(const TIniFile& settings,
                                             const Settings::FileList& list);
// Replaces the list of library `libraryNumber` with `paths`.
void WriteFileList(TIniFile& settings, const Settings::FileList& list,
                   const std::string& libraryNumber, const std::vector<std::string>& paths);

// The lists a first start writes (platform/SettingsLocation.h): library 0, the one a new
// settings file opens.
SampleListNames FirstStartListNames();

// The library list page (library/LibraryHtml.h) of the current library as stored.
std::string BuildLibraryHtml(const TIniFile& settings, std::string_view dateText);
