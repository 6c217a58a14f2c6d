/*
 * Hands the vocabulary, the engine's component types and then the game's to their registries, in
 * one straight pass without branches or results. It has to finish before content is loaded:
 * ShippedContent in the benches calls it just ahead of GameContent::Load, and LargestStage then
 * uses the ScrDungeon of the copied root without a null check. The long include list is there
 * because each game type is named as a template argument below. A new game component needs both
 * its header above and a Register line here.
 */
#include "app/register.h"

#include "actors/animal.h"
#include "actors/blast_flames.h"
#include "actors/blast_juice.h"
#include "actors/bomb.h"
#include "actors/enemy.h"
#include "actors/explosion.h"
#include "actors/fat_slime.h"
#include "actors/fuse_look.h"
#include "actors/landing_look.h"
#include "actors/player.h"
#include "actors/target.h"
#include "actors/target_look.h"
#include "core/vocabulary.h"
#include "dungeon/credit.h"
#include "dungeon/dungeon.h"
#include "dungeon/dungeon_door.h"
#include "dungeon/power_up.h"
#include "dungeon/prize_cage.h"
#include "dungeon/prop.h"
#include "dungeon/wall.h"
#include "dungeon/surroundings.h"
#include "dungeon/theme_dust.h"
#include "dungeon/water.h"
#include "flow/audio_manager.h"
#include "flow/camera_shake.h"
#include "flow/debug_overlay.h"
#include "flow/game_controller.h"
#include "flow/screen_transition.h"
#include "flow/view_manager.h"
#include "flow/virtual_input.h"
#include "flow/wipe_edge.h"
#include "hub/castle.h"
#include "hub/decoration.h"
#include "hub/door.h"
#include "hub/monument.h"
#include "hub/race_arena.h"
#include "hub/race_track.h"
#include "hub/training_area.h"
#include "hub/tree_garden.h"
#include "hub/tree_misc.h"
#include "hub/vending_machine.h"
#include "hub/home.h"
#include "hub/world.h"
#include "platform/fields.h"
#include "ui/credit_label.h"
#include "ui/home_upgrade.h"
#include "ui/hud.h"
#include "ui/items_list.h"
#include "ui/shop_menu.h"
#include "ui/fail_screen.h"
#include "ui/garden_upgrade.h"
#include "ui/notification.h"
#include "ui/win_credit_label.h"
#include "ui/win_screen.h"
#include "ui/settings_panel.h"
#include "ui/vendor.h"

namespace app {

// Keeps no once-flag of its own. ShippedContent calls it from the initialiser of a function-local
// static, which runs once per program.
void RegisterGame() {
    // Comes before the first component type, so the names are interned by the time anything is
    // registered or loaded.
    RegisterVocabulary();
    // The engine's types sit behind this one call; the lines below name only the game's.
    bg::RegisterPlatformComponents();
    bg::ComponentRegistry::Register<ScrGameController>();
    bg::ComponentRegistry::Register<ScrAudioManager>();
    bg::ComponentRegistry::Register<ScrWorld>();
    bg::ComponentRegistry::Register<ScrDoor>();
    // No included header bears this type's name, so it comes in through one named after something
    // else. Check for such types before dropping an include that looks unneeded.
    bg::ComponentRegistry::Register<ScrEntrance>();
    bg::ComponentRegistry::Register<ScrTreeGarden>();
    bg::ComponentRegistry::Register<ScrTreeMisc>();
    bg::ComponentRegistry::Register<ScrTrainingArea>();
    bg::ComponentRegistry::Register<ScrVendingMachine>();
    bg::ComponentRegistry::Register<ScrHome>();
    bg::ComponentRegistry::Register<ScrDungeon>();
    bg::ComponentRegistry::Register<ScrWall>();
    bg::ComponentRegistry::Register<ScrDungeonDoor>();
    bg::ComponentRegistry::Register<ScrSurroundings>();
    bg::ComponentRegistry::Register<ScrThemeDust>();
    bg::ComponentRegistry::Register<ScrWater>();
    bg::ComponentRegistry::Register<ScrProp>();
    bg::ComponentRegistry::Register<ScrPowerUp>();
    bg::ComponentRegistry::Register<ScrCredit>();
    bg::ComponentRegistry::Register<ScrPrizeCage>();
    bg::ComponentRegistry::Register<ScrPlayer>();
    bg::ComponentRegistry::Register<ScrTarget>();
    bg::ComponentRegistry::Register<ScrTargetLook>();
    bg::ComponentRegistry::Register<ScrBomb>();
    bg::ComponentRegistry::Register<ScrExplosion>();
    bg::ComponentRegistry::Register<ScrBlastJuice>();
    bg::ComponentRegistry::Register<ScrBlastFlames>();
    bg::ComponentRegistry::Register<ScrFuseLook>();
    bg::ComponentRegistry::Register<ScrLandingLook>();
    bg::ComponentRegistry::Register<ScrEnemy>();
    bg::ComponentRegistry::Register<ScrFatSlime>();
    bg::ComponentRegistry::Register<ScrAnimal>();
    // The hub's types stand in two runs: ScrWorld to ScrHome near the top, and ScrCastle to
    // ScrRaceTrack here. Look through both before adding or removing one.
    bg::ComponentRegistry::Register<ScrCastle>();
    bg::ComponentRegistry::Register<ScrDecoration>();
    bg::ComponentRegistry::Register<ScrMonument>();
    bg::ComponentRegistry::Register<ScrRaceArena>();
    bg::ComponentRegistry::Register<ScrRaceTrack>();
    // The flow types are split as well: the game controller and the audio manager open the list,
    // and the others follow from here, mixed with those of the UI.
    bg::ComponentRegistry::Register<ScrViewManager>();
    bg::ComponentRegistry::Register<ScrCameraShake>();
    bg::ComponentRegistry::Register<ScrVirtualInput>();
    bg::ComponentRegistry::Register<ScrNotification>();
    bg::ComponentRegistry::Register<ScrScreenTransition>();
    bg::ComponentRegistry::Register<ScrWipeEdge>();
    bg::ComponentRegistry::Register<ScrWinScreen>();
    bg::ComponentRegistry::Register<ScrWinCreditLabel>();
    bg::ComponentRegistry::Register<ScrFailScreen>();
    bg::ComponentRegistry::Register<ScrHUD>();
    bg::ComponentRegistry::Register<ScrSettingsPanel>();
    bg::ComponentRegistry::Register<ScrGardenUpgrade>();
    bg::ComponentRegistry::Register<ScrVendor>();
    // Like ScrEntrance, this has no header of its own name in the list above.
    bg::ComponentRegistry::Register<ScrPopIn>();
    bg::ComponentRegistry::Register<ScrHomeUpgrade>();
    bg::ComponentRegistry::Register<ScrShopMenu>();
    bg::ComponentRegistry::Register<ScrItemsList>();
    bg::ComponentRegistry::Register<ScrCreditLabel>();
    // Registered without any preprocessor condition, so the debug type is present in every build,
    // as the others are.
    bg::ComponentRegistry::Register<ScrDEBUG>();
}

}  // namespace app
