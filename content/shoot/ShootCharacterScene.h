// The scene "ShootingCharacter": the characters large in a carousel over the shooter's sky, the
// centred one's name and price, the unlock or select button, the purse, the way back to the game
// and the exchange panel.
#pragma once

namespace content::shoot {

void BuildShootingCharacter();

}  // namespace content::shoot
