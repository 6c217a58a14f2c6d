#pragma once

// The pitch of the grid the actor tests lay their cells out on: the shipped dungeon's cell size.
inline constexpr float kCell = 0.8f;
