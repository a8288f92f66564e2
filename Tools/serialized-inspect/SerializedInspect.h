// serialized-inspect: prints a serialized file's header, metadata, object table and external references;
// with --fields also the fields of each object of a registered class, walked through its type tree.
#pragma once

// Runs the inspector on its command line ("[--fields] <file>") with the engine's classes and those the optional
// function registers; answers the process status.
int SerializedInspectMain(int argc, char** argv, void (*registerMoreClasses)());
