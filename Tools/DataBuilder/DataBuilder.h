#pragma once

#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "Runtime/Utilities/Types.h"

class Object;

// Builds a data folder from readable descriptions: each description file lists the objects of one
// serialized file, their classes and fields (by the transfer's field names) and references by name, to
// objects of the same file ({ ref: name }) or of another built file ({ ref: name, file: level1 }).
// Objects are produced through the class registry, their fields set through their own read transfer and
// written with the engine's write transfer into files by the engine's serialized-file writer.
//
// The engine core must be started (classes registered). On any error nothing is written and the message
// (file, line, field) is logged and returned.
bool BuildDataFolder(const std::string& contentFolder, const std::string& outputFolder, std::string* error = nullptr);

// A second folder for the files descriptions name ({ file: path }) that the content folder does not hold: what
// the build generates (the sounds); empty for none.
void SetGeneratedContentFolder(const std::string& folder);
const std::string& GetGeneratedContentFolder();

// One description file into one serialized file at outputPath.
bool BuildSerializedFile(const std::string& descriptionPath, const std::string& outputPath,
                         std::string* error = nullptr);

// What the builder needs of the scripting runtime for scripts and script behaviours; a host that embeds
// the runtime installs it. Without it those classes are unknown to the builder.
class DataBuilderScripting
{
public:
    virtual ~DataBuilderScripting() = default;
    // Objects of this class need the runtime.
    virtual bool NeedsRuntime(int classID) const = 0;
    // Makes the runtime ready with the assemblies of the data folder's "Managed" folder, named as the
    // described scripting manager names them (empty when no manager is described). False with the reason.
    virtual bool Start(const std::string& dataFolder, const std::vector<std::string>& assemblyNames,
                       std::string& error) = 0;
    // Before the fields of an object whose fields follow its script (a script behaviour) are set: the script
    // its description names, so that its type tree holds the script's fields. Arrays of script classes that the
    // fields list get that many elements, constructed, so that what an element leaves out keeps its class's value.
    virtual void AssignScript(Object& object, SInt32 scriptInstanceID, const YAML::Node& fields) = 0;
    // After an object's fields are read: false with the reason and the field it concerns when the object
    // cannot be built (a script whose class is missing, a behaviour without a usable script).
    virtual bool CheckObject(Object& object, std::string& field, std::string& error) = 0;
};
// Null removes it; the builder does not own it.
void SetDataBuilderScripting(DataBuilderScripting* scripting);
