#pragma once

#include <string>

// Builds a data folder from readable descriptions: each description file lists the objects of one
// serialized file, their classes and fields (by the transfer's field names) and references by name.
// Objects are produced through the class registry, their fields set through their own read transfer and
// written with the engine's write transfer into version-9 little-endian files.
//
// The engine core must be started (classes registered). On any error nothing is written and the message
// (file, line, field) is logged and returned.
bool BuildDataFolder(const std::string& contentFolder, const std::string& outputFolder, std::string* error = nullptr);

// One description file into one serialized file at outputPath.
bool BuildSerializedFile(const std::string& descriptionPath, const std::string& outputPath,
                         std::string* error = nullptr);
