#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds the movie clips described in CONTENT/Movies/*.yaml into OUTPUT/Raw/<name>.ogv, Ogg Theora. A clip is
// generated: coloured bars moving right by 4 pixels a frame over the top, and the frame's number as a row of eight
// blocks along the bottom (white for a set bit, the lowest bit on the right):
//
//   width: 160             # 16 to 1280
//   height: 120            # 16 to 720
//   frames per second: 10  # 1 to 60
//   frames: 20             # 1 to 600
//
// False with "file:line: message" when a description is wrong; nothing is written then.
bool BuildMovies(const std::string& contentFolder, const std::string& outputFolder, std::string& error);

// Frame n of a generated clip, RGBA rows top first.
void GenerateMovieClipFrame(int frame, int width, int height, std::vector<uint8_t>& rgba);
