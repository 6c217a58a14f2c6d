#pragma once

// The fixed texts that tie code and content together: tags, layers, animation states, child paths,
// sound and music track names. Comparisons are exact and case-sensitive, except sound names, which a
// request matches as a substring of an entry's name.

#include <array>
#include <string_view>

namespace Tag {
inline constexpr std::string_view Untagged = "Untagged";
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view Enemy = "Enemy";
inline constexpr std::string_view Bomb = "Bomb";
inline constexpr std::string_view Explosion = "Explosion";
inline constexpr std::string_view Solid = "Solid";
inline constexpr std::string_view Soft = "Soft";
inline constexpr std::string_view Water = "Water";
inline constexpr std::string_view Credit = "Credit";
inline constexpr std::string_view PowerUp = "PowerUp";
inline constexpr std::string_view DungeonDoor = "DungeonDoor";
inline constexpr std::string_view PrizeCage = "PrizeCage";
inline constexpr std::string_view Entrance = "Entrance";
inline constexpr std::string_view WorldDoor = "WorldDoor";
inline constexpr std::string_view TreeGarden = "TreeGarden";
inline constexpr std::string_view Decoration = "Decoration";

inline constexpr std::array<std::string_view, 16> All = {Untagged, Player,      Enemy,     Bomb,     Explosion, Solid,
                                                         Soft,     Water,       Credit,    PowerUp,  DungeonDoor,
                                                         PrizeCage, Entrance,   WorldDoor, TreeGarden, Decoration};
}  // namespace Tag

namespace Layer {
inline constexpr std::string_view PlayerNormal = "PlayerNormal";
inline constexpr std::string_view PlayerPassThrough = "PlayerPassThrough";
inline constexpr std::string_view EnemyPassThrough = "EnemyPassThrough";
inline constexpr std::string_view Solid = "Solid";
inline constexpr std::string_view Soft = "Soft";
inline constexpr std::string_view WaterEnemy = "WaterEnemy";

inline constexpr std::array<std::string_view, 6> All = {PlayerNormal, PlayerPassThrough, EnemyPassThrough,
                                                        Solid,        Soft,              WaterEnemy};
}  // namespace Layer

namespace AnimState {
// Player.
inline constexpr std::string_view Idle = "Idle";
inline constexpr std::string_view Move = "Move";
inline constexpr std::string_view Bomb = "Bomb";
inline constexpr std::string_view Hit = "Hit";
inline constexpr std::string_view Descend = "Descend";
// Enemy states are formed at run time: HitPrefix or DiePrefix followed by Left or Right.
inline constexpr std::string_view HitPrefix = "Hit";
inline constexpr std::string_view DiePrefix = "Die";
inline constexpr std::string_view Left = "Left";
inline constexpr std::string_view Right = "Right";
inline constexpr std::string_view FatSlimeIdle = "FatSlimeIdle";
// Hub animals: the kind's name followed by one of these.
inline constexpr std::string_view AnimalIdle = "Idle";
inline constexpr std::string_view AnimalMove = "Move";
inline constexpr std::string_view AnimalRun = "Run";
inline constexpr std::string_view AnimalSit = "Sit";
inline constexpr std::string_view AnimalFeed = "Feed";
inline constexpr std::string_view VendingMachineUse = "VendingMachineUse";
inline constexpr std::string_view TutorialMove = "TutorialMove";
inline constexpr std::string_view TutorialBomb = "TutorialBomb";
inline constexpr std::string_view RaceLap = "RaceLap";
}  // namespace AnimState

// Events inside animation clips call these public operations by name.
namespace AnimEvent {
inline constexpr std::string_view PlantBomb = "PlantBomb";
inline constexpr std::string_view FootStepSound = "FootStepSound";
}  // namespace AnimEvent

// Child paths of the player's model whose meshes change with the chosen character.
namespace PlayerPart {
inline constexpr std::string_view Body = "Body";
inline constexpr std::string_view Head = "Body/Head";
inline constexpr std::string_view ArmLeft = "Body/ArmLeft";
inline constexpr std::string_view ArmRight = "Body/ArmRight";
inline constexpr std::string_view LegLeft = "Body/LegLeft";
inline constexpr std::string_view LegRight = "Body/LegRight";
inline constexpr std::array<std::string_view, 6> All = {Body, Head, ArmLeft, ArmRight, LegLeft, LegRight};
}  // namespace PlayerPart

namespace Sound {
inline constexpr std::string_view Button = "Button";
inline constexpr std::string_view Buy = "Buy";
inline constexpr std::string_view Cancel = "Cancel";
inline constexpr std::string_view SndPlantBomb = "SndPlantBomb";
inline constexpr std::string_view SndTakeBomb = "SndTakeBomb";
inline constexpr std::string_view SndStep = "SndStep";
inline constexpr std::string_view SndPlayerHit = "SndPlayerHit";
inline constexpr std::string_view Descend = "Descend";
inline constexpr std::string_view Win = "Win";
inline constexpr std::string_view SndExplosion = "SndExplosion";
inline constexpr std::string_view SndSoftHit = "SndSoftHit";
inline constexpr std::string_view SndEnemyHit = "SndEnemyHit";
inline constexpr std::string_view SndCredit = "SndCredit";
inline constexpr std::string_view SndPowerUp = "SndPowerUp";
inline constexpr std::string_view SndDoor = "SndDoor";

inline constexpr std::array<std::string_view, 15> All = {Button,     Buy,          Cancel,      SndPlantBomb,
                                                         SndTakeBomb, SndStep,     SndPlayerHit, Descend,
                                                         Win,         SndExplosion, SndSoftHit, SndEnemyHit,
                                                         SndCredit,   SndPowerUp,   SndDoor};
}  // namespace Sound

namespace Track {
inline constexpr std::string_view World = "World";
inline constexpr std::string_view Dungeon = "Dungeon";
inline constexpr std::string_view RaceTrack = "RaceTrack";
}  // namespace Track

// Interns the tags so content and code share their ids.
void RegisterVocabulary();
