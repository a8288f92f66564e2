/*
 * Turns each YAML description in the content folder's "WebStreams" folder into one packed stream
 * file under the output folder's "Raw". `BuildWebStreams` lists and sorts the descriptions and
 * builds every stream in memory through `BuildOne` before writing any file, so a bad description
 * stops the run with no file written. `BuildOne` reads the layout keys, reads each member through
 * `ReadMember` and passes both to `WriteWebStream`. Errors are reported as "file:line: text".
 */
#include "Tools/DataBuilder/WebStreamDescription.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Runtime/Utilities/Word.h"
#include "Tools/DataBuilder/WebStreamWriter.h"

namespace
{
namespace fs = std::filesystem;

std::string At(const std::string& file, const YAML::Node& node, const std::string& text)
{
    // The mark is zero-based, hence the +1.
    return Format("%s:%d: %s", file.c_str(), node.Mark().line + 1, text.c_str());
}

// Reads the whole file. An unopenable file returns false, and an empty one gives empty bytes and
// true. Only `bad()` is checked, because reading to the end always sets eof.
bool ReadBytes(const fs::path& path, std::vector<UInt8>& bytes)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
}

// A relative path that stays below its folder.
bool IsContainedPath(const std::string& path)
{
    fs::path relative(path);
    // Empty and absolute paths are refused. Every ".." component is refused as well, even one that
    // would stay inside, so "a/../b" fails.
    if (path.empty() || relative.is_absolute())
        return false;
    for (const fs::path& part : relative)
        if (part == "..")
            return false;
    return true;
}

bool ReadMember(const std::string& file, const YAML::Node& node, const std::string& contentFolder,
                const std::string& outputFolder, WebStreamMember& member, std::string& error)
{
    // `!a == !b` holds when both keys are present or neither is, so this demands exactly one of
    // "built" and "file".
    if (!node.IsMap() || (!node["built"] == !node["file"]))
    {
        error = At(file, node, "a member is { built: name } or { file: path }");
        return false;
    }
    fs::path source;
    if (node["built"])
    {
        // `as<std::string>` can throw, and `BuildOne` catches that and reports the node's line.
        std::string name = node["built"].as<std::string>();
        if (!IsContainedPath(name))
        {
            error = At(file, node, Format("built file '%s' is not a name of the data folder", name.c_str()));
            return false;
        }
        source = fs::path(outputFolder) / name;
        // The default member name is the last path component, so "Textures/Checker.png" becomes
        // "Checker.png".
        member.name = fs::path(name).filename().string();
    }
    else
    {
        std::string path = node["file"].as<std::string>();
        if (!IsContainedPath(path))
        {
            error = At(file, node, Format("file '%s' must be a relative path inside the content folder", path.c_str()));
            return false;
        }
        source = fs::path(contentFolder) / path;
        member.name = fs::path(path).filename().string();
    }
    // An explicit "name" replaces the default and is then checked like any other name.
    if (node["name"])
        member.name = node["name"].as<std::string>();
    if (member.name.empty() || member.name.find('/') != std::string::npos ||
        member.name.find('\\') != std::string::npos || member.name == "." || member.name == "..")
    {
        error = At(file, node, Format("member name '%s' is not a plain file name", member.name.c_str()));
        return false;
    }
    // Read errors are only found here, after every name check has passed.
    if (!ReadBytes(source, member.bytes))
    {
        error = At(file, node, Format("cannot read '%s'", source.string().c_str()));
        return false;
    }
    return true;
}

bool BuildOne(const fs::path& description, const std::string& contentFolder, const std::string& outputFolder,
              std::vector<UInt8>& bytes, std::string& error)
{
    const std::string file = description.string();
    YAML::Node root;
    try
    {
        // Parse errors throw and are reported with their mark by the catch below.
        root = YAML::LoadFile(file);
        if (!root.IsMap() || !root["members"].IsSequence() || !root["levels"].IsSequence())
        {
            error = Format("%s:1: a web stream description needs 'members' and 'levels' lists", file.c_str());
            return false;
        }
        WebStreamLayout layout;
        // A missing "signature" means the compressed form; only the two accepted strings pass, and
        // the first of them sets `compressed`.
        std::string signature = root["signature"] ? root["signature"].as<std::string>() : "VezudWeb";
        if (signature != "VezudWeb" && signature != "VezudRaw")
        {
            error = At(file, root["signature"], "signature: VezudWeb or VezudRaw");
            return false;
        }
        layout.compressed = signature == "VezudWeb";
        // Keys that are absent keep the `WebStreamLayout` defaults.
        if (root["stream version"])
            layout.streamVersion = root["stream version"].as<UInt32>();
        if (root["levels before streaming"])
            layout.levelsBeforeStreaming = root["levels before streaming"].as<UInt32>();
        for (const YAML::Node& level : root["levels"])
            layout.levelMemberCounts.push_back(level.as<UInt32>());
        std::vector<WebStreamMember> members;
        for (const YAML::Node& node : root["members"])
        {
            // The member is added before it is filled, and on failure `ReadMember` has already set
            // `error`.
            members.emplace_back();
            if (!ReadMember(file, node, contentFolder, outputFolder, members.back(), error))
                return false;
        }
        std::string reason;
        if (!WriteWebStream(layout, members, bytes, reason))
        {
            error = Format("%s:1: %s", file.c_str(), reason.c_str());
            return false;
        }
    }
    catch (const YAML::Exception& exception)
    {
        error = Format("%s:%d: %s", file.c_str(), exception.mark.line + 1, exception.msg.c_str());
        return false;
    }
    return true;
}
} // namespace

bool BuildWebStreams(const std::string& contentFolder, const std::string& outputFolder, std::string& error)
{
    std::error_code code;
    fs::path folder = fs::path(contentFolder) / "WebStreams";
    // A missing folder, or one that cannot be checked, means there is nothing to build, and that
    // counts as success.
    if (!fs::is_directory(folder, code))
        return true;
    std::vector<fs::path> descriptions;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, code))
        if (entry.is_regular_file() && entry.path().extension() == ".yaml")
            descriptions.push_back(entry.path());
    // Sorted so the build order, and so which failure is reported first, does not depend on
    // directory order.
    std::sort(descriptions.begin(), descriptions.end());
    std::vector<std::vector<UInt8>> streams(descriptions.size());
    // Every stream is built before any is written.
    for (size_t i = 0; i < descriptions.size(); ++i)
        if (!BuildOne(descriptions[i], contentFolder, outputFolder, streams[i], error))
            return false;
    fs::path raw = fs::path(outputFolder) / "Raw";
    // An error here is not checked, and it shows up as a write failure below.
    fs::create_directories(raw, code);
    for (size_t i = 0; i < descriptions.size(); ++i)
    {
        // The output is named after the description's stem, so "Level.yaml" becomes
        // "Raw/Level.vezud".
        fs::path output = raw / (descriptions[i].stem().string() + ".vezud");
        std::ofstream stream(output, std::ios::binary | std::ios::trunc);
        stream.write(reinterpret_cast<const char*>(streams[i].data()), std::streamsize(streams[i].size()));
        // Covers both a failed open and a failed write. Files written for earlier descriptions
        // stay in place.
        if (!stream)
        {
            error = Format("Could not write '%s'", output.string().c_str());
            return false;
        }
    }
    return true;
}
