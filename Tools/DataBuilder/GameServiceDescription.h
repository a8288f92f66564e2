#pragma once

#include <string>

// Builds the local game service's definitions from CONTENT/GameService/GameService.yaml into
// OUTPUT/GameService/GameService.json, copying the PNG images it names (paths under the content folder) beside it:
//
//   leaderboards:
//     - { id: run, title: Fastest run }
//   achievements:
//     - { id: first, title: First, achieved: ..., unachieved: ..., points: 10, hidden: false, image: Textures/a.png }
//   players:
//     - { id: "G:2", alias: Ann, friend: true, photo: Textures/b.png, scores: [{ category: run, value: 300 }] }
//
// No description: nothing is built. False with "file:line: message" when it is wrong; nothing is written then.
bool BuildGameServiceDefinitions(const std::string& contentFolder, const std::string& outputFolder, std::string& error);
