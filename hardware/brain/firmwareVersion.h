#ifndef NORVANE_HARDWARE_BRAIN_FIRMWAREVERSION_H
#define NORVANE_HARDWARE_BRAIN_FIRMWAREVERSION_H

// The firmware the system expects on its devices, and its own versions.
#define BASE_LAST_FW_VERSION 0x0004
#define BRICK_LAST_FW_VERSION 0x1019
// Defaults of the configuration keys base_firmware_file and brick_firmware_file.
#define BASE_FIRMWARE_FILE "/ruvo/Bootloadable_Base_20210611_0x0004"
#define BRICK_FIRMWARE_FILE "/ruvo/Bootloadable_Brick_20220127_0x1019"
#define BRAIN_SW_VERSION 0x0001
#define DATABASE_ID 1

#endif
