#pragma once

// Gives the scene code (adding, removing, cloning and collecting components) what it needs of script
// components; installed while the script component class is initialised.
void InstallMonoComponentHooks();
void RemoveMonoComponentHooks();
