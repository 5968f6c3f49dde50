#pragma once

// The hidden files a save writes before it renames them into place, noted
// while they exist, so that a signal that ends a companion tool part-way
// removes them.
namespace meridux {

// The path a save is about to create; forgotten once it is renamed or
// removed. Safe from any thread; beyond a few at once a path is not noted.
void noteTemporary(const char* path);
void forgetTemporary(const char* path);

// Hang-up, interrupt and terminate remove the noted files and then end the
// process as the signal would have. A signal the caller ignores (nohup)
// stays ignored.
void removeTemporariesOnSignal();

}  // namespace meridux
