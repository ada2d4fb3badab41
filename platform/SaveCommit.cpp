#include "platform/SaveCommit.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <map>
#include <string_view>
#include <unistd.h>

#include "platform/FileIo.h"

namespace
{

constexpr std::string_view Magic = "TessarynCommit 1\n";
constexpr std::string_view End = "end\n";

void PutText(std::string& out, const std::string& text)
{
    out += std::to_string(text.size());
    out += ':';
    out += text;
    out += '\n';
}

bool TakeText(std::string_view& rest, std::string& text)
{
    size_t length = 0;
    const auto [next, code] = std::from_chars(rest.data(), rest.data() + rest.size(), length);
    const size_t digits = static_cast<size_t>(next - rest.data());
    if (code != std::errc() || digits == 0 || digits >= rest.size() || rest[digits] != ':' ||
        length > rest.size() - digits - 1 || rest.size() - digits - 1 - length < 1 ||
        rest[digits + 1 + length] != '\n')
        return false;
    text.assign(rest.substr(digits + 1, length));
    rest.remove_prefix(digits + 2 + length);
    return true;
}

// A temporary TAtomicWrite made for this target: the target's name, our infix, six letters.
bool OursFor(const std::string& temp, const std::string& target)
{
    return temp.size() == target.size() + TempInfix.size() + 6 &&
           temp.compare(0, target.size(), target) == 0 &&
           std::string_view(temp).substr(target.size(), TempInfix.size()) == TempInfix;
}

bool Exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

} // namespace

std::string CommitRecordPath(const std::string& settingsPath)
{
    return settingsPath + ".commit";
}

bool WriteCommitRecord(const std::string& recordPath, const CommitRenames& renames, int* error)
{
    std::string out(Magic);
    out += std::to_string(renames.size()) + "\n";
    for (const auto& [temp, target] : renames) {
        PutText(out, temp);
        PutText(out, target);
    }
    out += End;
    return WriteFileAtomically(recordPath, out, error);
}

void RemoveCommitRecord(const std::string& recordPath)
{
    if (std::remove(recordPath.c_str()) == 0)
        SyncFolderOf(recordPath);
}

bool FinishCommit(const std::string& recordPath, std::vector<std::string>* finished)
{
    std::string bytes;
    if (!ReadWholeFile(recordPath, bytes))
        return true;
    std::string_view rest(bytes);
    CommitRenames renames;
    size_t count = 0;
    bool whole = rest.substr(0, Magic.size()) == Magic;
    if (whole) {
        rest.remove_prefix(Magic.size());
        const auto [next, code] = std::from_chars(rest.data(), rest.data() + rest.size(), count);
        whole = code == std::errc() && next != rest.data() + rest.size() && *next == '\n' &&
                count <= rest.size() / 6; // "0:\n" twice at the least per rename
        if (whole)
            rest.remove_prefix(static_cast<size_t>(next - rest.data()) + 1);
    }
    for (size_t i = 0; whole && i < count; ++i) {
        std::string temp, target;
        whole = TakeText(rest, temp) && TakeText(rest, target);
        if (whole)
            renames.emplace_back(std::move(temp), std::move(target));
    }
    if (!whole || rest != End) {
        RemoveCommitRecord(recordPath);
        return true;
    }
    std::map<std::string, std::string> folders;
    for (const auto& [temp, target] : renames) {
        if (!OursFor(temp, target) || !Exists(temp))
            continue; // renamed before the kill (or not ours to touch)
        if (::rename(temp.c_str(), target.c_str()) != 0)
            return false;
        folders.emplace(target.substr(0, target.rfind('/') + 1), target);
        if (finished != nullptr)
            finished->push_back(target);
    }
    for (const auto& [folder, target] : folders)
        SyncFolderOf(target);
    RemoveCommitRecord(recordPath);
    return true;
}
