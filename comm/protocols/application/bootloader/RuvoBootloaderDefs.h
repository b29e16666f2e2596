#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_BOOTLOADER_RUVOBOOTLOADERDEFS_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_BOOTLOADER_RUVOBOOTLOADERDEFS_H

#include <cstdint>

#include "comm/protocols/application/binaryservice/RuvoBootloaderCommand.h"

// What the controller, the image files and the device bootloaders agree on:
// info blocks of image files, bootloader messages, identity data and the
// bootloader's status and result codes. Multi-byte numbers are most
// significant byte first on the bus and in image files.

// Application protocol that carries bootloader messages (binary service).
#define RUVO_BOOTLOADER_PROTOCOL_PID 0x03

// ---------------------------------------------------------------------------
// Info blocks of image files

#define RUVO_BOOTLOADER_INFO_BLOCK_SIZE 128
#define DATA_INFO_BLOCK_MAGIC_START 0xCAFFEFEEu
#define DATA_INFO_BLOCK_MAGIC_STOP 0xABADDEAFu

// Byte positions inside a 128-byte info block.
#define RUVO_INFO_BLOCK_OFFSET_ID 4
#define RUVO_INFO_BLOCK_OFFSET_VERSION 5
#define RUVO_INFO_BLOCK_OFFSET_DATA 6
#define RUVO_INFO_BLOCK_DATA_SIZE 116
#define RUVO_INFO_BLOCK_OFFSET_CRC 122
#define RUVO_INFO_BLOCK_OFFSET_MAGIC_STOP 124

enum RUVO_BOOTLOADER_INFO_BLOCK_ID {
    RUVO_BL_INFO_BLOCK_ID_BOOTFILE = 0,
    RUVO_BL_INFO_BLOCK_ID_BOOTLOADER = 1,
    RUVO_BL_INFO_BLOCK_ID_APPLIKATION = 2
};

#define RUVO_STATIC_BOOTLOADER_FILE_INFO_VERSION 1
#define RUVO_STATIC_FIRMWARE_FILE_INFO_VERSION 1

enum RUVO_BOOT_FDATA_ENC_ID {
    RUVO_BOOT_FDATA_ENC_ID_NONE = 0,
    RUVO_BOOT_FDATA_ENC_ID_VIGENERE = 1
};

#define RUVO_BOOT_CRYPTO_KEY_LEN_BYTE 32

// Positions of the BOOTFILE block's fields inside its 116 data bytes
// (block offset minus 6).
#define RUVO_BL_FILE_INFO_DATA_FW_VERSION 0
#define RUVO_BL_FILE_INFO_DATA_HW_ID_START 2
#define RUVO_BL_FILE_INFO_DATA_HW_ID_END 6
#define RUVO_BL_FILE_INFO_DATA_FLASH_OFFSET 10
#define RUVO_BL_FILE_INFO_DATA_FLASH_SIZE 14
#define RUVO_BL_FILE_INFO_DATA_FLASH_CRC32 18
#define RUVO_BL_FILE_INFO_DATA_FLASH_START_ADDR 22
#define RUVO_BL_FILE_INFO_DATA_ENCRYPTION_ID 26

// The image's description (BOOTFILE block, version 1). Numbers hold the
// values read from the block, in host order.
typedef struct RUVO_STATIC_BOOTLOADER_FILE_INFO_VERSION_01 {
    uint32_t magicStart;
    uint8_t infoBlockID;
    uint8_t infoVersion;
    uint16_t fwVersion;
    uint8_t hwIDCompatibilityStart[4];
    uint8_t hwIDCompatibilityEnd[4];
    uint32_t flashDataOffset;
    uint32_t flashDataSizeByte;
    uint32_t flashDataCRC32;
    uint32_t flashDataStartAddr;
    uint8_t flashDataEncryptionID[2];
    uint8_t reserved[88];
    uint16_t infoCRC;
    uint32_t magicStop;
} ruvoBLFileInfo_t;

// The application firmware's own description (APPLIKATION block, version 1).
typedef struct RUVO_STATIC_FIRMWARE_FILE_INFO_VERSION_01 {
    uint32_t magicStart;
    uint8_t infoBlockID;
    uint8_t infoVersion;
    uint16_t fwVersion;
    uint8_t hwIDCompatibilityStart[4];
    uint8_t hwIDCompatibilityEnd[4];
    uint32_t appLinkerStartAddr;
    uint8_t reserved[102];
    uint16_t infoCRC;
    uint32_t magicStop;
} ruvoStaticFirmwareFileInfo_t;

static_assert(sizeof(ruvoBLFileInfo_t) == RUVO_BOOTLOADER_INFO_BLOCK_SIZE, "BOOTFILE block layout");
static_assert(sizeof(ruvoStaticFirmwareFileInfo_t) == RUVO_BOOTLOADER_INFO_BLOCK_SIZE, "APPLIKATION block layout");

// ---------------------------------------------------------------------------
// Bootloader messages

#define RUVO_BOOTLOADER_MSG_HEADER_SIZE_BYTE 32
#define RUVO_BOOTLOADER_MSG_PARAM_SIZE 16
#define RUVO_BOOTLOADER_MSG_RESERVED2_SIZE 14

// Byte positions in the byte form of a message.
#define RUVO_BOOTLOADER_MSG_OFFSET_CMD 1
#define RUVO_BOOTLOADER_MSG_OFFSET_PARAM 2
#define RUVO_BOOTLOADER_MSG_OFFSET_RESERVED2 18

// The command codes and flag bits are those of the binary service; the
// bootloader classes have no namespace and use them unqualified.
using norvane::protocols::RUVO_BOOTLOADER_COMMAND;
using norvane::protocols::RUVO_BOOT_CMD_ID_INFO;
using norvane::protocols::RUVO_BOOT_CMD_ID_REQ;
using norvane::protocols::RUVO_BOOT_CMD_STATUS_REQ;
using norvane::protocols::RUVO_BOOT_CMD_SET_I2C_ADDR;
using norvane::protocols::RUVO_BOOT_CMD_SET_BL_MODE;
using norvane::protocols::RUVO_BOOT_CMD_CRYPT_CHALLENGE;
using norvane::protocols::RUVO_BOOT_CMD_CRYPT_RESPONSE;
using norvane::protocols::RUVO_BOOT_CMD_CRYPT_KEY;
using norvane::protocols::RUVO_BOOT_CMD_CRYPT_TEST;
using norvane::protocols::RUVO_BOOT_CMD_ERASE_APP;
using norvane::protocols::RUVO_BOOT_CMD_BLANK_CHECK;
using norvane::protocols::RUVO_BOOT_CMD_WRITE_PAGE;
using norvane::protocols::RUVO_BOOT_CMD_CHECK_APP_CRC;
using norvane::protocols::RUVO_BOOT_CMD_RESET_REQUEST;
using norvane::protocols::RUVO_BOOT_CMD_MASK;
using norvane::protocols::RUVO_BOOT_CMD_RES_BIT_1;
using norvane::protocols::RUVO_BOOT_CMD_CRYPT_FLAG;
using norvane::protocols::RUVO_BOOT_CMD_REPLY_FLAG;

typedef struct RUVO_BOOTLOADER_MESSAGE {
    uint8_t reserved1;
    uint8_t cmd;
    uint8_t param[RUVO_BOOTLOADER_MSG_PARAM_SIZE];
    uint8_t reserved2[RUVO_BOOTLOADER_MSG_RESERVED2_SIZE];
    uint32_t payloadLen;
    uint8_t* pPayload; // owned by the message; null when payloadLen is 0
} ruvoBootloaderMsg_t;

enum RUVO_BOOTLOADER_STATES {
    RUVO_BOOT_ST_INIT = 0,
    RUVO_BOOT_ST_IDLE = 1,
    RUVO_BOOT_ST_BUSY = 2,
    RUVO_BOOT_ST_ERROR = 3,
    RUVO_BOOT_ST_INVALID = 255
};

enum RUVO_BOOTLOADER_ERRORS {
    RUVO_BOOT_ERR_INVALID = 0,
    RUVO_BOOT_ERR_OK = 1,
    RUVO_BOOT_ERR_INV_CMD = 2,
    RUVO_BOOT_ERR_CMD_PARAM = 3,
    RUVO_BOOT_ERR_PAYLOAD_CRC = 4,
    RUVO_BOOT_ERR_APP_FLASH_NOT_EMPTY = 5,
    RUVO_BOOT_ERR_WRITE_TIMEOUT = 6,
    RUVO_BOOT_ERR_WRITE_ERASE_PAGE = 7,
    RUVO_BOOT_ERR_WRITE_PAGE_CMP = 8,
    RUVO_BOOT_ERR_APP_CRC_INVALID = 9
};

// ---------------------------------------------------------------------------
// Identity data of a bootloader

#define RUVO_BOOTLOADER_INFO_VERSION 1
#define RUVO_CONTROLLER_INFO_VERSION 1

// Byte positions in the payload of an identity reply.
#define RUVO_BL_INFO_OFFSET_INFO_VERSION 0
#define RUVO_BL_INFO_OFFSET_BOOT_FW_VERSION 1
#define RUVO_BL_INFO_OFFSET_HARDWARE_ID 3
#define RUVO_BL_INFO_OFFSET_USER_SERIAL 7
#define RUVO_BL_INFO_OFFSET_CONTROLLER_INFO_VERSION 23
#define RUVO_BL_INFO_OFFSET_CIP_ID 24
#define RUVO_BL_INFO_OFFSET_UID 32
#define RUVO_BL_INFO_OFFSET_FLASH_DESCRIPTOR 48
#define RUVO_BL_INFO_OFFSET_USER_RESET_TIME 112
#define RUVO_BL_INFO_OFFSET_WDT_TIMEOUT 116
#define RUVO_BL_INFO_OFFSET_BOD_THRESHOLD 120
#define RUVO_BL_INFO_OFFSET_SYSTEM_CLOCK_VALUE 124
#define RUVO_BL_INFO_OFFSET_SYSTEM_CLOCK_SELECT 128
#define RUVO_BL_INFO_OFFSET_APP_LINKER_START 129
// Shortest identity payload that holds every field read.
#define RUVO_BL_INFO_MIN_PAYLOAD_SIZE 133

// Words of the flash descriptor that the client reads.
#define RUVO_BL_FLASH_DESCR_WORD_SIZE 1
#define RUVO_BL_FLASH_DESCR_WORD_PAGE_SIZE 2
#define RUVO_BL_FLASH_DESCR_WORD_PLANES 3
#define RUVO_BL_FLASH_DESCR_WORD_LOCK_REGIONS 5
#define RUVO_BL_FLASH_DESCR_WORD_FIRST_LOCK_SIZE 6

typedef struct RUVO_BOOTLOADER_INFO_VERSION_01 {
    uint8_t infoVersion;
    uint16_t bootFwVersion;
    uint8_t hardwareID[4];
    uint8_t userSerial[16];
    uint8_t controllerInfoVersion;
    uint8_t cipID[8];
    uint8_t uid[16];
    uint32_t flashDescriptor[16];
    uint32_t userResetTimeMS;
    uint32_t wdtTimeoutMS;
    uint32_t bodThresholdMV;
    uint32_t systemClockValueHZ;
    uint8_t systemClockSelect;
    uint32_t appLinkerStartAddr;
    uint8_t reserved[72];
} ruvoBLInfo_t;

#endif
