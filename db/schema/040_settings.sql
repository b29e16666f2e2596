-- Settings (object type 19): one row per setting of the browser's settings
-- pages. The columns carry the names of the settings object's parameters;
-- which of intValue, doubleValue and stringValue holds the value follows from
-- parameterType (3 text, 10 number, 11 decimal, 13 yes/no).
-- controlType: 1 text field, 2 slider, 6 selection, 9 file selection, 0 none
-- (a command member that the page's own button sends).
-- settingTypes: the page (1 network, 2 security, 3 power, 4 train detection,
-- 5 shutdown, 6 backup, 7 basic, 8 update).
CREATE TABLE IF NOT EXISTS settings (
    id INT NOT NULL,
    name VARCHAR(64) NOT NULL,
    intValue INT NOT NULL DEFAULT -1,
    doubleValue DOUBLE NOT NULL DEFAULT -1,
    stringValue VARCHAR(255) NOT NULL DEFAULT '',
    arrayValue VARCHAR(1024) NOT NULL DEFAULT '',
    parameterType INT NOT NULL DEFAULT -1,
    controlType INT NOT NULL DEFAULT -1,
    settingTypes INT NOT NULL DEFAULT -1,
    settingSubtype INT NOT NULL DEFAULT -1,
    protected INT NOT NULL DEFAULT 0,
    live INT NOT NULL DEFAULT 0,
    isPassword INT NOT NULL DEFAULT 0,
    orderIndex INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    -- The browser addresses a setting by its name.
    UNIQUE KEY settings_name (name),
    CONSTRAINT settings_object FOREIGN KEY (id) REFERENCES objects (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE OR REPLACE VIEW v_settings AS
    SELECT o.id, o.type, s.name, s.intValue, s.doubleValue, s.stringValue, s.arrayValue, s.parameterType,
           s.controlType, s.settingTypes, s.settingSubtype, s.protected, s.live, s.isPassword, s.orderIndex
    FROM objects o JOIN settings s ON s.id = o.id
    WHERE o.type = 19;

-- Adds one setting of the product unless a setting of that name exists, so
-- that loading this file again keeps what the user has set.
DELIMITER //
CREATE OR REPLACE PROCEDURE seedSetting(IN pName VARCHAR(64), IN pSettingTypes INT, IN pSettingSubtype INT,
                                        IN pParameterType INT, IN pControlType INT, IN pIntValue INT,
                                        IN pDoubleValue DOUBLE, IN pStringValue VARCHAR(255),
                                        IN pProtected INT, IN pLive INT, IN pIsPassword INT, IN pOrderIndex INT)
BEGIN
    DECLARE newId INT;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        ROLLBACK;
        RESIGNAL;
    END;
    IF NOT EXISTS (SELECT 1 FROM settings WHERE name = pName) THEN
        START TRANSACTION;
        INSERT INTO objects (type) VALUES (19);
        SET newId = LAST_INSERT_ID();
        INSERT INTO settings (id, name, intValue, doubleValue, stringValue, parameterType, controlType,
                              settingTypes, settingSubtype, protected, live, isPassword, orderIndex)
            VALUES (newId, pName, pIntValue, pDoubleValue, pStringValue, pParameterType, pControlType,
                    pSettingTypes, pSettingSubtype, pProtected, pLive, pIsPassword, pOrderIndex);
        COMMIT;
    END IF;
END //
DELIMITER ;

-- The settings of the product: name, page, subtype, value kind, control,
-- value (int, double, text), protected, live, password, order on the page.
-- Basic page.
CALL seedSetting('language', 7, 6, 3, 6, -1, -1, 'de', 0, 1, 0, 1);
CALL seedSetting('trackType', 7, 1, 10, 6, 4, -1, '', 1, 0, 0, 2);
CALL seedSetting('trackName', 7, 5, 3, 1, -1, -1, '', 0, 0, 0, 3);
CALL seedSetting('voltage', 7, 12, 10, 6, 16, -1, '', 0, 0, 0, 4);
CALL seedSetting('pureDigital', 7, 41, 13, 6, 0, -1, '', 0, 0, 0, 5);
CALL seedSetting('middleRail', 7, 44, 13, 6, 0, -1, '', 0, 0, 0, 6);
CALL seedSetting('digitalProtocolDcc', 7, 14, 13, 6, 1, -1, '', 0, 0, 0, 7);
CALL seedSetting('digitalProtocolMm1', 7, 15, 13, 6, 0, -1, '', 0, 0, 0, 8);
CALL seedSetting('digitalProtocolMm2', 7, 16, 13, 6, 0, -1, '', 0, 0, 0, 9);
CALL seedSetting('signalSystem', 7, 13, 10, 6, 0, -1, '', 0, 0, 0, 10);
CALL seedSetting('noTurnouts', 7, 2, 13, 6, 0, -1, '', 0, 0, 0, 11);
CALL seedSetting('autoCorrectTurnouts', 7, 56, 13, 6, 0, -1, '', 0, 0, 0, 12);
CALL seedSetting('autoSetTrain', 7, 48, 13, 6, 0, -1, '', 0, 0, 0, 13);
CALL seedSetting('autoAcquireDigitalAddress', 7, 46, 13, 6, 0, -1, '', 0, 0, 0, 14);
CALL seedSetting('signalFadeEnabled', 7, 57, 13, 6, 0, -1, '', 0, 1, 0, 15);
CALL seedSetting('signalFadeIn', 7, 58, 11, 2, -1, 0.5, '', 0, 0, 0, 16);
CALL seedSetting('signalFadeOut', 7, 59, 11, 2, -1, 0.5, '', 0, 0, 0, 17);
CALL seedSetting('signalFadeWait', 7, 60, 11, 2, -1, 0.2, '', 0, 0, 0, 18);
CALL seedSetting('signalBlockStateNotification', 7, 61, 13, 6, 0, -1, '', 0, 0, 0, 19);
CALL seedSetting('showPlugs', 7, 52, 10, 6, 0, -1, '', 1, 0, 0, 20);
CALL seedSetting('demoEnabled', 7, 3, 13, 6, 0, -1, '', 1, 0, 0, 21);
CALL seedSetting('logLevel', 7, 4, 10, 6, 1, -1, '', 1, 0, 0, 22);
CALL seedSetting('resetDCDirections', 7, 47, 10, 0, 0, -1, '', 0, 0, 0, 23);
CALL seedSetting('Restart', 7, 0, 3, 0, -1, -1, '0', 0, 0, 0, 24);
-- Network page.
CALL seedSetting('wifiName', 1, 18, 3, 1, -1, -1, '', 0, 0, 0, 1);
CALL seedSetting('wifiKey', 1, 20, 3, 1, -1, -1, '', 0, 0, 1, 2);
CALL seedSetting('showWifiPassword', 1, 0, 10, 6, 0, -1, '', 0, 1, 0, 3);
-- Security page.
CALL seedSetting('pin', 2, 29, 3, 1, -1, -1, '', 0, 0, 1, 1);
CALL seedSetting('showPin', 2, 0, 10, 6, 0, -1, '', 0, 1, 0, 2);
-- Power page.
CALL seedSetting('accessoryVoltage', 3, 45, 10, 6, 16, -1, '', 0, 0, 0, 1);
CALL seedSetting('minPwm', 3, 40, 10, 2, 0, -1, '', 1, 0, 0, 2);
CALL seedSetting('currentLimitingSettingsVisible', 3, 63, 13, 6, 0, -1, '', 0, 1, 0, 3);
CALL seedSetting('dcPwmFrequency', 3, 64, 10, 6, 25000, -1, '', 0, 0, 0, 4);
CALL seedSetting('overcurrentLimitBrickM', 3, 65, 10, 6, 1200, -1, '', 0, 0, 0, 5);
CALL seedSetting('overcurrentLimitBrickH', 3, 66, 10, 6, 5200, -1, '', 0, 0, 0, 6);
CALL seedSetting('overcurrentDelayLimit', 3, 67, 10, 2, 1, -1, '', 0, 0, 0, 7);
CALL seedSetting('overcurrentDelayStopHBridge', 3, 68, 10, 2, 1, -1, '', 0, 0, 0, 8);
-- Train detection page.
CALL seedSetting('occDcThStop', 4, 50, 10, 2, 0, -1, '', 1, 0, 0, 1);
CALL seedSetting('occDigiTh', 4, 51, 10, 2, 0, -1, '', 1, 0, 0, 2);
CALL seedSetting('occAcThOffset', 4, 53, 10, 2, 0, -1, '', 1, 0, 0, 3);
CALL seedSetting('occAcThMultiplicator', 4, 54, 10, 2, 100, -1, '', 1, 0, 0, 4);
CALL seedSetting('offsetMMAddrDetect', 4, 62, 10, 2, 1, -1, '', 1, 0, 0, 5);
-- Shutdown page.
CALL seedSetting('shutdown', 5, 7, 3, 0, -1, -1, '0', 0, 0, 0, 1);
-- Backup page.
CALL seedSetting('backupTarget', 6, 30, 10, 6, 0, -1, '', 0, 1, 0, 1);
CALL seedSetting('backupFileName', 6, 31, 3, 1, -1, -1, '', 0, 0, 0, 2);
CALL seedSetting('backupStart', 6, 32, 3, 0, -1, -1, '0', 0, 0, 0, 3);
CALL seedSetting('restoreSource', 6, 33, 10, 6, 0, -1, '', 0, 1, 0, 4);
CALL seedSetting('restoreFileName', 6, 34, 3, 9, -1, -1, '', 0, 0, 0, 5);
CALL seedSetting('restoreStart', 6, 35, 3, 0, -1, -1, '0', 0, 0, 0, 6);
-- Update page.
CALL seedSetting('updateSource', 8, 42, 10, 6, 1, -1, '', 0, 1, 0, 1);
CALL seedSetting('updateFileName', 8, 39, 3, 9, -1, -1, '', 0, 0, 0, 2);
CALL seedSetting('updateStart', 8, 36, 3, 0, -1, -1, '0', 0, 0, 0, 3);

DROP PROCEDURE IF EXISTS seedSetting;

-- The choices of the settings shown as selections whose values are not yes
-- and no (catalogue 6): subtype, display text and value, added once.
DELIMITER //
CREATE OR REPLACE PROCEDURE seedSettingChoice(IN pSubtype INT, IN pAlias VARCHAR(255), IN pIntValue INT,
                                              IN pStringValue VARCHAR(255))
BEGIN
    IF NOT EXISTS (SELECT 1 FROM settingChoices WHERE idSettingSubtypes = pSubtype AND alias = pAlias) THEN
        INSERT INTO settingChoices (idSettingSubtypes, alias, intValue, stringValue)
            VALUES (pSubtype, pAlias, pIntValue, pStringValue);
    END IF;
END //
DELIMITER ;

-- Language.
CALL seedSettingChoice(6, 'Deutsch', 0, 'de');
CALL seedSettingChoice(6, 'English', 0, 'en');
-- Track type (scale).
CALL seedSettingChoice(1, 'Z', 1, '');
CALL seedSettingChoice(1, 'N', 2, '');
CALL seedSettingChoice(1, 'TT', 3, '');
CALL seedSettingChoice(1, 'H0', 4, '');
CALL seedSettingChoice(1, '0', 5, '');
CALL seedSettingChoice(1, '1', 6, '');
CALL seedSettingChoice(1, 'G', 7, '');
-- Track voltage and accessory voltage in volts.
CALL seedSettingChoice(12, '8 V', 8, '');
CALL seedSettingChoice(12, '10 V', 10, '');
CALL seedSettingChoice(12, '12 V', 12, '');
CALL seedSettingChoice(12, '14 V', 14, '');
CALL seedSettingChoice(12, '16 V', 16, '');
CALL seedSettingChoice(12, '18 V', 18, '');
CALL seedSettingChoice(45, '5 V', 5, '');
CALL seedSettingChoice(45, '12 V', 12, '');
CALL seedSettingChoice(45, '16 V', 16, '');
CALL seedSettingChoice(45, '24 V', 24, '');
-- Signal system.
CALL seedSettingChoice(13, 'Deutschland', 0, '');
CALL seedSettingChoice(13, 'Schweiz', 1, '');
-- Backup target, restore and update source.
CALL seedSettingChoice(30, 'Speicherkarte', 0, '');
CALL seedSettingChoice(30, 'Upload', 1, '');
CALL seedSettingChoice(33, 'Speicherkarte', 0, '');
CALL seedSettingChoice(33, 'Upload', 1, '');
CALL seedSettingChoice(42, 'Speicherkarte', 0, '');
CALL seedSettingChoice(42, 'Upload', 1, '');

DROP PROCEDURE IF EXISTS seedSettingChoice;

-- AC calibrations (object type 20): the table a train brick measured for one
-- plug at one track voltage.
CREATE TABLE IF NOT EXISTS calibrations (
    id INT NOT NULL,
    plugID INT NOT NULL DEFAULT 0,
    brickSerial VARCHAR(32) NOT NULL DEFAULT '',
    voltage INT NOT NULL DEFAULT 0,
    acLUT0 INT NOT NULL DEFAULT 0,
    acLUT1 INT NOT NULL DEFAULT 0,
    acLUT2 INT NOT NULL DEFAULT 0,
    acLUT3 INT NOT NULL DEFAULT 0,
    acLUT4 INT NOT NULL DEFAULT 0,
    acLUT5 INT NOT NULL DEFAULT 0,
    acLUT6 INT NOT NULL DEFAULT 0,
    acLUT7 INT NOT NULL DEFAULT 0,
    acLUT8 INT NOT NULL DEFAULT 0,
    acLUT9 INT NOT NULL DEFAULT 0,
    acLUT10 INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    KEY calibrations_key (plugID, brickSerial, voltage),
    CONSTRAINT calibrations_object FOREIGN KEY (id) REFERENCES objects (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE OR REPLACE VIEW v_calibrations AS
    SELECT o.id, o.type, c.plugID, c.brickSerial, c.voltage, c.acLUT0, c.acLUT1, c.acLUT2, c.acLUT3, c.acLUT4,
           c.acLUT5, c.acLUT6, c.acLUT7, c.acLUT8, c.acLUT9, c.acLUT10
    FROM objects o JOIN calibrations c ON c.id = o.id
    WHERE o.type = 20;

-- Creates a calibration; newId receives its id. Both rows are written, or none.
DELIMITER //
CREATE OR REPLACE PROCEDURE newCalibration(OUT newId INT, IN pPlugID INT, IN pBrickSerial VARCHAR(32),
                                           IN pVoltage INT, IN pAcLUT0 INT, IN pAcLUT1 INT, IN pAcLUT2 INT,
                                           IN pAcLUT3 INT, IN pAcLUT4 INT, IN pAcLUT5 INT, IN pAcLUT6 INT,
                                           IN pAcLUT7 INT, IN pAcLUT8 INT, IN pAcLUT9 INT, IN pAcLUT10 INT)
BEGIN
    DECLARE own BOOLEAN;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        CALL endCreation(own, FALSE);
        RESIGNAL;
    END;
    CALL beginCreation(own);
    INSERT INTO objects (type) VALUES (20);
    SET newId = LAST_INSERT_ID();
    INSERT INTO calibrations (id, plugID, brickSerial, voltage, acLUT0, acLUT1, acLUT2, acLUT3, acLUT4,
                              acLUT5, acLUT6, acLUT7, acLUT8, acLUT9, acLUT10)
        VALUES (newId, pPlugID, pBrickSerial, pVoltage, pAcLUT0, pAcLUT1, pAcLUT2, pAcLUT3, pAcLUT4,
                pAcLUT5, pAcLUT6, pAcLUT7, pAcLUT8, pAcLUT9, pAcLUT10);
    CALL endCreation(own, TRUE);
END //
DELIMITER ;

-- Removes a calibration; its calibration row goes with the object row.
CREATE OR REPLACE PROCEDURE removeCalibration(IN pId INT)
    DELETE FROM objects WHERE id = pId AND type = 20;
