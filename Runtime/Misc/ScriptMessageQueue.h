#pragma once

// Native code outside the engine (the plug-in services) answers scripts by name: method M on the scripts of
// the game object named O, with a text argument. Posts come from any thread and are delivered once per frame
// on the main thread.

// Any thread. Null names count as empty.
extern "C" void VezudSendMessage(const char* objectName, const char* methodName, const char* argument);

// Main thread, once per frame. Messages posted on the main thread while this runs are delivered in the same
// pass; those posted from other threads meanwhile wait for the next frame. Scripts run without the queue's
// lock held, so a script may wait for a thread that posts.
void DeliverQueuedScriptMessages();

// Main thread: messages waiting for delivery.
int GetQueuedScriptMessageCount();
