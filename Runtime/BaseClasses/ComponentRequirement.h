#pragma once

#include <vector>

// Which components a game object must carry for a component class, and whether a class may occur more than
// once on one game object. Built from class names on the first query, after the class registry is filled.
typedef std::vector<int> RequiredComponents;

// Sorted, without duplicates; empty for a class without requirements.
const RequiredComponents& FindRequiredComponents(int classID);
bool AllowsMultipleComponents(int classID);

// Test hook: forgets the table so that the next query builds it from the registry as it stands.
void ClearComponentRequirementTable();
