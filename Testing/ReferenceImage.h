#pragma once

#include <string>

class ImageReference;

// Compares a frame (RGBA32 or RGB24) with the reference PNG at the path, channel by channel within the tolerance.
// Empty when they match, else what differs. On a mismatch the frame and a difference image (16 times each
// channel's difference, opaque) are written to the temporary folder as "vezud-<name>.png" and
// "vezud-<name>-difference.png" (name: the reference's file name without ".png"), and the message says where.
// With VEZUD_WRITE_REFERENCE_IMAGES set (not empty) the frame is written as the reference first; rewrite names the
// command that does it, for the messages.
std::string CompareWithReferenceImage(const ImageReference& frame, const std::string& referencePath, int tolerance,
                                      const std::string& rewrite = "VEZUD_WRITE_REFERENCE_IMAGES=1 and this test");
