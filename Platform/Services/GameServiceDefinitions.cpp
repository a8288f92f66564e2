/*
 * Parses the game service definitions JSON into GameServiceDefinitions. Reader adds whole-number,
 * image-path and list fields to JsonFieldReader. ParseGameServiceDefinitions walks the optional
 * leaderboards, achievements and players lists in that order and checks each item for unknown keys
 * before reading its fields. The first failure stops every loop and leaves its message in
 * reader.error. The result is built in a local value and moved into the caller's only on full
 * success. LoadGameServiceDefinitionsFile reads the file, takes its folder from the path and puts
 * the path in front of any error.
 */
#include "Platform/Services/GameServiceDefinitions.h"
#include "Runtime/Utilities/File.h"

#include "Platform/Services/JsonFieldReader.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace
{
typedef nlohmann::json Json;

struct Reader : JsonFieldReader<Json>
{
    std::string folder;

    // An absent key succeeds and leaves value at its default; 1.5 fails as
    // "achievements[0].points: must be a whole number"-style path plus reason.
    bool Integer(const Json& object, const char* key, const std::string& path, int64_t& value)
    {
        if (!object.contains(key))
            return true;
        if (!object[key].is_number_integer())
            return Fail(path + "." + key, "must be a whole number");
        value = object[key].get<int64_t>();
        return true;
    }

    // Absent or empty leaves value unchanged; a leading '/' or any "..", even inside a name like
    // "a..png", is refused. With folder "data", "a.png" becomes "data/a.png".
    bool Image(const Json& object, const char* key, const std::string& path, std::string& value)
    {
        std::string relative;
        if (!Text(object, key, path, relative, false))
            return false;
        if (relative.empty())
            return true;
        if (relative[0] == '/' || relative.find("..") != std::string::npos)
            return Fail(path + "." + key, "must be a path inside the definitions' folder");
        value = folder.empty() ? relative : folder + "/" + relative;
        return true;
    }

    // An absent key succeeds without touching items, so callers clear items between lists; the
    // error path is the bare key.
    bool List(const Json& json, const char* key, std::vector<Json>& items)
    {
        if (!json.contains(key))
            return true;
        if (!json[key].is_array())
            return Fail(key, "must be a list");
        items.assign(json[key].begin(), json[key].end());
        return true;
    }
};
} // namespace

// A linear search that returns the first match, so with duplicate identifiers the first wins; the
// pointer stays valid until the vector changes.
const GameServiceDefinitions::Leaderboard* GameServiceDefinitions::FindLeaderboard(const std::string& id) const
{
    for (const Leaderboard& leaderboard : leaderboards)
        if (leaderboard.identifier == id)
            return &leaderboard;
    return nullptr;
}

const GameServiceDefinitions::Achievement* GameServiceDefinitions::FindAchievement(const std::string& id) const
{
    for (const Achievement& achievement : achievements)
        if (achievement.identifier == id)
            return &achievement;
    return nullptr;
}

const GameServiceDefinitions::Player* GameServiceDefinitions::FindPlayer(const std::string& id) const
{
    for (const Player& player : players)
        if (player.identifier == id)
            return &player;
    return nullptr;
}

bool ParseGameServiceDefinitions(const std::string& text, const std::string& folder,
                                 GameServiceDefinitions& definitions, std::string& error)
{
    // Parsing without exceptions: bad syntax yields a discarded value instead of throwing.
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded())
    {
        error = "not JSON";
        return false;
    }
    Reader reader;
    reader.folder = folder;
    GameServiceDefinitions read;
    std::vector<Json> items;
    bool ok = reader.OnlyKeys(json, "definitions", {"leaderboards", "achievements", "players"}) &&
              reader.List(json, "leaderboards", items);
    for (size_t i = 0; ok && i < items.size(); ++i)
    {
        const std::string path = "leaderboards[" + std::to_string(i) + "]";
        GameServiceDefinitions::Leaderboard leaderboard;
        ok = reader.OnlyKeys(items[i], path, {"id", "title"}) &&
             reader.Text(items[i], "id", path, leaderboard.identifier, true) &&
             reader.Text(items[i], "title", path, leaderboard.title, false);
        read.leaderboards.push_back(leaderboard);
    }
    // Without this, a missing achievements key would leave the leaderboard items to be read as
    // achievements.
    items.clear();
    ok = ok && reader.List(json, "achievements", items);
    for (size_t i = 0; ok && i < items.size(); ++i)
    {
        const std::string path = "achievements[" + std::to_string(i) + "]";
        GameServiceDefinitions::Achievement achievement;
        int64_t points = 0;
        ok = reader.OnlyKeys(
                 items[i], path,
                 {"id", "title", "achievedDescription", "unachievedDescription", "points", "hidden", "image"}) &&
             reader.Text(items[i], "id", path, achievement.identifier, true) &&
             reader.Text(items[i], "title", path, achievement.title, false) &&
             reader.Text(items[i], "achievedDescription", path, achievement.achievedDescription, false) &&
             reader.Text(items[i], "unachievedDescription", path, achievement.unachievedDescription, false) &&
             reader.Integer(items[i], "points", path, points) &&
             reader.Bool(items[i], "hidden", path, achievement.hidden) &&
             reader.Image(items[i], "image", path, achievement.imagePath);
        // Checked after reading, so 1500 fails as "achievements[i].points"; by the cast below the
        // value fits in int.
        if (ok && (points < 0 || points > 1000))
            ok = reader.Fail(path + ".points", "must be 0 to 1000");
        achievement.points = int(points);
        read.achievements.push_back(achievement);
    }
    items.clear();
    ok = ok && reader.List(json, "players", items);
    for (size_t i = 0; ok && i < items.size(); ++i)
    {
        const std::string path = "players[" + std::to_string(i) + "]";
        GameServiceDefinitions::Player player;
        ok = reader.OnlyKeys(items[i], path, {"id", "alias", "friend", "photo", "scores"}) &&
             reader.Text(items[i], "id", path, player.identifier, true) &&
             reader.Text(items[i], "alias", path, player.alias, false) &&
             reader.Bool(items[i], "friend", path, player.isFriend) &&
             reader.Image(items[i], "photo", path, player.photoPath);
        std::vector<Json> scores;
        ok = ok && reader.List(items[i], "scores", scores);
        // Nested paths read like "players[2].scores[0].category".
        for (size_t s = 0; ok && s < scores.size(); ++s)
        {
            const std::string scorePath = path + ".scores[" + std::to_string(s) + "]";
            GameServiceDefinitions::PlayerScore score;
            ok = reader.OnlyKeys(scores[s], scorePath, {"category", "value"}) &&
                 reader.Text(scores[s], "category", scorePath, score.category, true) &&
                 reader.Integer(scores[s], "value", scorePath, score.value);
            player.scores.push_back(score);
        }
        read.players.push_back(player);
    }
    // reader.error holds the first failure's message; definitions stay untouched.
    if (!ok)
    {
        error = reader.error;
        return false;
    }
    definitions = std::move(read);
    return true;
}

bool LoadGameServiceDefinitionsFile(const std::string& path, GameServiceDefinitions& definitions, std::string& error)
{
    std::string text;
    if (!ReadFileIntoString(text, path))
    {
        error = "cannot read " + path;
        return false;
    }
    // "data/defs.json" gives folder "data"; "defs.json" gives an empty folder, so image paths stay
    // as written.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (!ParseGameServiceDefinitions(text, folder, definitions, error))
    {
        // The path goes in front of the parser's reason, for example "defs.json: not JSON".
        error = path + ": " + error;
        return false;
    }
    return true;
}
