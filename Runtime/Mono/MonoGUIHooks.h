#pragma once

// The GUI event manager's way into scripts: the script behaviours' GUI passes, the in-game windows' step and the
// managed GUI utility's tab search and keyboard control.
void InstallMonoGUIHooks();
void RemoveMonoGUIHooks();
