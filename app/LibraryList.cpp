/*
 * Turns a library number into a section of the settings file and moves lists of paths in and out
 * of that section under numbered keys. The page and the reader of the current list look the number
 * up on each call, so they follow the settings as they stand at that moment.
 */
#include "app/LibraryList.h"

#include "library/LibraryHtml.h"
#include "platform/TIniFile.h"

std::string CurrentLibraryNumber(const TIniFile& settings)
{
    const Settings::IntKey& key = Settings::LibraryNumber;
    return std::to_string(settings.ReadInteger(key.Section, key.Name, key.Default));
}

std::vector<std::string> ReadFileList(const TIniFile& settings, const Settings::FileList& list,
                                      const std::string& libraryNumber)
{
    const std::string section = Settings::ListSection(list, libraryNumber);
    std::vector<std::string> paths;
    // Missing and empty keys look the same here because of the "" default, so a path stored after
    // a gap is not reached.
    for (int n = 0; n < list.MostFiles; ++n) {
        std::string path = settings.ReadString(section, Settings::FileKey(n), "");
        if (path.empty())
            break;
        paths.push_back(std::move(path));
    }
    return paths;
}

std::vector<std::string> ReadCurrentFileList(const TIniFile& settings,
                                             const Settings::FileList& list)
{
    return ReadFileList(settings, list, CurrentLibraryNumber(settings));
}

void WriteFileList(TIniFile& settings, const Settings::FileList& list,
                   const std::string& libraryNumber, const std::vector<std::string>& paths)
{
    const std::string section = Settings::ListSection(list, libraryNumber);
    // Needed when the list gets shorter: after five old paths and three new ones, the keys for 3
    // and 4 would otherwise stay and be read back as part of the list.
    settings.EraseSection(section);
    for (size_t i = 0; i < paths.size(); ++i)
        settings.WriteString(section, Settings::FileKey(static_cast<int>(i)), paths[i]);
}

std::string BuildLibraryHtml(const TIniFile& settings, std::string_view dateText)
{
    return BuildLibraryHtml(settings.Path(), ReadCurrentFileList(settings, Settings::ClassicFiles),
                            dateText);
}

SampleListNames FirstStartListNames()
{
    const std::string first = std::to_string(Settings::LibraryNumber.Default);
    return {Settings::ListSection(Settings::ClassicFiles, first),
            Settings::ListSection(Settings::SheetFiles, first), Settings::FileKeyPrefix};
}
