/*
 * Turns the game-service YAML in the content folder into a GameService folder in the output with a
 * JSON file and copies of the referenced PNGs. Builder walks the leaderboards, achievements and
 * players lists, copying the known fields of each entry into JSON and keeping the first error with
 * its file and line. Each image path is checked and given an output name in the images map, which
 * BuildGameServiceDefinitions later uses to copy the files. The JSON must pass
 * ParseGameServiceDefinitions before anything is written.
 */
#include "Tools/DataBuilder/GameServiceDescription.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

#include "Platform/Services/GameServiceDefinitions.h"

namespace fs = std::filesystem;

namespace
{
struct Builder
{
    std::string file;
    std::string contentFolder;
    std::string error;
    std::map<std::string, std::string> images; // content path -> output name

    // Only the first error is kept, so a later failure while returning cannot overwrite the
    // message that caused it.
    bool Fail(const YAML::Node& node, const std::string& message)
    {
        if (error.empty())
            error = file + ":" + std::to_string(node.Mark().line + 1) + ": " + message;
        return false;
    }

    // An absent key is not an error; a present path must be relative, without "..", end in .png
    // and name a regular file in the content folder.
    bool Image(const YAML::Node& item, const char* key, nlohmann::json& out, const char* outKey)
    {
        if (!item[key])
            return true;
        const std::string path = item[key].as<std::string>();
        if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos)
            return Fail(item[key], std::string(key) + ": must be a path inside the content folder");
        if (fs::path(path).extension() != ".png" || !fs::is_regular_file(fs::path(contentFolder) / path))
            return Fail(item[key], std::string(key) + ": no PNG file '" + path + "'");
        // The name is prefixed with the map's size before insertion, so the first image becomes
        // "0-name.png"; this keeps images with the same file name in different folders apart.
        const std::string name = std::to_string(images.size()) + "-" + fs::path(path).filename().string();
        // A path already in the map keeps its first name, since emplace does not replace, and the
        // lookup below returns that name.
        images.emplace(path, name);
        out[outKey] = images[path];
        return true;
    }

    bool Build(const YAML::Node& root, nlohmann::json& json)
    {
        if (!root.IsMap())
            return Fail(root, "the description must be a map");
        json = nlohmann::json::object();
        // Each list is optional; a missing one adds no key to the JSON.
        for (const char* list : {"leaderboards", "achievements", "players"})
        {
            const YAML::Node items = root[list];
            if (!items)
                continue;
            if (!items.IsSequence())
                return Fail(items, std::string(list) + ": must be a list");
            nlohmann::json out = nlohmann::json::array();
            for (const YAML::Node& item : items)
            {
                // Only the id is required; an entry without it fails the whole build.
                if (!item.IsMap() || !item["id"])
                    return Fail(item, std::string(list) + ": each entry needs an id");
                nlohmann::json entry = {{"id", item["id"].as<std::string>()}};
                // Conversion errors such as a non-numeric points value or a score without category
                // or value throw; they are reported at the entry's line.
                try
                {
                    if (item["title"])
                        entry["title"] = item["title"].as<std::string>();
                    if (std::string(list) == "achievements")
                    {
                        if (item["achieved"])
                            entry["achievedDescription"] = item["achieved"].as<std::string>();
                        if (item["unachieved"])
                            entry["unachievedDescription"] = item["unachieved"].as<std::string>();
                        if (item["points"])
                            entry["points"] = item["points"].as<int>();
                        if (item["hidden"])
                            entry["hidden"] = item["hidden"].as<bool>();
                        if (!Image(item, "image", entry, "image"))
                            return false;
                    }
                    if (std::string(list) == "players")
                    {
                        if (item["alias"])
                            entry["alias"] = item["alias"].as<std::string>();
                        if (item["friend"])
                            entry["friend"] = item["friend"].as<bool>();
                        if (!Image(item, "photo", entry, "photo"))
                            return false;
                        if (item["scores"])
                        {
                            entry["scores"] = nlohmann::json::array();
                            for (const YAML::Node& score : item["scores"])
                                entry["scores"].push_back({{"category", score["category"].as<std::string>()},
                                                           {"value", score["value"].as<int64_t>()}});
                        }
                    }
                }
                catch (const YAML::Exception& exception)
                {
                    return Fail(item, std::string(list) + ": " + exception.msg);
                }
                out.push_back(entry);
            }
            json[list] = out;
        }
        return true;
    }
};
} // namespace

bool BuildGameServiceDefinitions(const std::string& contentFolder, const std::string& outputFolder, std::string& error)
{
    const fs::path source = fs::path(contentFolder) / "GameService" / "GameService.yaml";
    // Without a description there is nothing to build, and this counts as success with nothing
    // written.
    if (!fs::exists(source))
        return true;
    // The error starts empty and the image map empty; Builder keeps the YAML path for its
    // messages.
    Builder builder{source.string(), contentFolder, {}, {}};
    nlohmann::json json;
    try
    {
        if (!builder.Build(YAML::LoadFile(source.string()), json))
        {
            error = builder.error;
            return false;
        }
    }
    catch (const YAML::Exception& exception)
    {
        // Parse errors of the YAML itself arrive as exceptions with a zero-based line, hence the
        // +1.
        error = source.string() + ":" + std::to_string(exception.mark.line + 1) + ": " + exception.msg;
        return false;
    }
    // What the service reads must be what it accepts.
    GameServiceDefinitions check;
    std::string why;
    // The JSON is checked by the same parser the service uses, so a rejected file fails the build
    // before any output is written.
    if (!ParseGameServiceDefinitions(json.dump(), "", check, why))
    {
        error = source.string() + ": " + why;
        return false;
    }
    const fs::path folder = fs::path(outputFolder) / "GameService";
    std::error_code code;
    fs::create_directories(folder, code);
    // Images are copied over earlier copies; the first failure stops the build with the output
    // path in the message.
    for (const auto& image : builder.images)
        if (!fs::copy_file(fs::path(contentFolder) / image.first, folder / image.second,
                           fs::copy_options::overwrite_existing, code))
        {
            error = "Could not write '" + (folder / image.second).string() + "'";
            return false;
        }
    std::ofstream out(folder / "GameService.json", std::ios::binary | std::ios::trunc);
    out << json.dump(2) << "\n";
    // The stream state is checked after writing, so a failed open or write both report the JSON
    // path.
    if (!out)
    {
        error = "Could not write '" + (folder / "GameService.json").string() + "'";
        return false;
    }
    return true;
}
