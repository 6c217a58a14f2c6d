#pragma once

namespace bg {

// One heap for every thread, set before the first worker starts. The game loads on a few workers and
// then runs on one thread; with the allocator's default each worker that loaded content or made sounds
// keeps an arena of its own, and the free memory in it, for the rest of the run (≈ 3 MB at the
// rendered peak). Once the game runs its threads allocate rarely, so sharing one lock costs nothing
// measurable.
//
// Blocks of 128 KiB and more get pages of their own, given back the moment they are freed. The allocator
// would otherwise raise that bound to the largest block freed so far: once the sprite atlas' 7.6 MB were
// read and let go, every texture, mesh upload and music track below that size came from the heap, and
// freed, stayed resident as holes between live blocks (2-3 MB at a session's peak).
void ShareOneHeap();

// Gives the pages of freed memory back to the system. The allocator keeps what a program frees for its
// next allocations, and the free blocks between live ones stay resident: after a scene is rebuilt the
// last one's objects, meshes and textures are such blocks. Called where the screen changes anyway.
void ReturnFreeMemory();

}  // namespace bg
