#pragma once

// Registers the lifecycle callbacks of every class of the player.
void RegisterAllClasses();
