#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the local game service knows before anyone plays: its leaderboards, its achievements and the other players
// (friends or not) with their photos and standing scores. Read from a JSON file that the data builder writes into
// the data folder; image paths are relative to that file's folder.
struct GameServiceDefinitions
{
    struct Leaderboard
    {
        std::string identifier;
        std::string title;
    };
    struct Achievement
    {
        std::string identifier;
        std::string title;
        std::string achievedDescription;
        std::string unachievedDescription;
        int points = 0;
        bool hidden = false;
        std::string imagePath; // empty: no image
    };
    struct PlayerScore
    {
        std::string category;
        int64_t value = 0;
    };
    struct Player
    {
        std::string identifier;
        std::string alias;
        bool isFriend = false;
        std::string photoPath; // empty: no photo
        std::vector<PlayerScore> scores;
    };

    std::vector<Leaderboard> leaderboards;
    std::vector<Achievement> achievements;
    std::vector<Player> players;

    const Leaderboard* FindLeaderboard(const std::string& identifier) const;
    const Achievement* FindAchievement(const std::string& identifier) const;
    const Player* FindPlayer(const std::string& identifier) const;
};

// { "leaderboards": [ { "id": "...", "title": "..." } ],
//   "achievements": [ { "id": "...", "title": "...", "achievedDescription": "...", "unachievedDescription": "...",
//                       "points": 10, "hidden": false, "image": "a.png" } ],
//   "players": [ { "id": "...", "alias": "...", "friend": true, "photo": "p.png",
//                  "scores": [ { "category": "...", "value": 100 } ] } ] }
// Image paths become paths under `folder`; absolute paths and ".." are refused. False with the reason, the
// definitions untouched, on anything else than this form.
bool ParseGameServiceDefinitions(const std::string& json, const std::string& folder,
                                 GameServiceDefinitions& definitions, std::string& error);
bool LoadGameServiceDefinitionsFile(const std::string& path, GameServiceDefinitions& definitions, std::string& error);
