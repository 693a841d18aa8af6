// QuakeC around the blocks: only /*QUAKED blocks are read.
/* an ordinary comment with QUAKED inside */
/*QUAKED light (0 1 0) (-8 -8 -8) (8 8 8) START_OFF
Non-displayed light.
"light" level, default 300
*/
void() light = { if (self.targetname == "") remove(self); };
/*quaked func_door(0 .5 .8)? START_OPEN x DONT_LINK GOLD_KEY SILVER_KEY TOGGLE
A door.
*/
/*QUAKED info_null (0 0.5 0) (-4 -4 -4) (4 4 4) */
/*QUAKED item_box (255 128 0) (0 0 0) (32 32 32) - BIG
*/
/*QUAKED broken (0 1) ?
*/
