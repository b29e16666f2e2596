-- Signals (object type 3), accessories (4) and sensors (16): one column per
-- stored parameter, named like it.

CREATE TABLE IF NOT EXISTS signals (
    id INT NOT NULL,
    name VARCHAR(255) NOT NULL DEFAULT 'Neues Signal',
    subtype INT NOT NULL DEFAULT 1,
    trackType INT NOT NULL DEFAULT 0,
    signalDesign INT NOT NULL DEFAULT 1,
    plugID INT NOT NULL DEFAULT 0,
    current INT NOT NULL DEFAULT 2,
    brightness INT NOT NULL DEFAULT 100,
    fadeSpeed INT NOT NULL DEFAULT 0,
    digitalProtocol INT NOT NULL DEFAULT 0,
    digitalSlot INT NOT NULL DEFAULT 0,
    digitalAddress INT NOT NULL DEFAULT 1,
    voltage INT NOT NULL DEFAULT 8,
    invert INT NOT NULL DEFAULT 0,
    pulseDuration INT NOT NULL DEFAULT 500,
    lightType INT NOT NULL DEFAULT 1,
    elementID INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    CONSTRAINT signals_object FOREIGN KEY (id) REFERENCES objects (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE OR REPLACE VIEW v_signals AS
    SELECT o.id, o.type, s.name, s.subtype, s.trackType, s.signalDesign, s.plugID, s.current, s.brightness,
           s.fadeSpeed, s.digitalProtocol, s.digitalSlot, s.digitalAddress, s.voltage, s.invert,
           s.pulseDuration, s.lightType, s.elementID
    FROM objects o JOIN signals s ON s.id = o.id
    WHERE o.type = 3;

-- Creates a signal; newId receives its id. Both rows are written, or none.
DELIMITER //
CREATE OR REPLACE PROCEDURE newSignal(OUT newId INT, IN pName VARCHAR(255), IN pSubtype INT, IN pTrackType INT,
                                      IN pSignalDesign INT, IN pPlugID INT, IN pCurrent INT, IN pBrightness INT,
                                      IN pFadeSpeed INT, IN pDigitalProtocol INT, IN pDigitalSlot INT,
                                      IN pDigitalAddress INT, IN pVoltage INT, IN pInvert INT,
                                      IN pPulseDuration INT, IN pLightType INT, IN pElementID INT)
BEGIN
    DECLARE own BOOLEAN;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        CALL endCreation(own, FALSE);
        RESIGNAL;
    END;
    CALL beginCreation(own);
    INSERT INTO objects (type) VALUES (3);
    SET newId = LAST_INSERT_ID();
    INSERT INTO signals (id, name, subtype, trackType, signalDesign, plugID, current, brightness, fadeSpeed,
                         digitalProtocol, digitalSlot, digitalAddress, voltage, invert, pulseDuration, lightType,
                         elementID)
        VALUES (newId, pName, pSubtype, pTrackType, pSignalDesign, pPlugID, pCurrent, pBrightness, pFadeSpeed,
                pDigitalProtocol, pDigitalSlot, pDigitalAddress, pVoltage, pInvert, pPulseDuration, pLightType,
                pElementID);
    CALL endCreation(own, TRUE);
END //
DELIMITER ;

CREATE OR REPLACE PROCEDURE removeSignal(IN pId INT)
    DELETE FROM objects WHERE id = pId AND type = 3;

CREATE TABLE IF NOT EXISTS accessories (
    id INT NOT NULL,
    name VARCHAR(255) NOT NULL DEFAULT 'Neues Zubehör',
    subtype INT NOT NULL DEFAULT 11,
    trackType INT NOT NULL DEFAULT 0,
    plugID INT NOT NULL DEFAULT 0,
    current INT NOT NULL DEFAULT 2,
    brightness INT NOT NULL DEFAULT 100,
    brightnessUpper INT NOT NULL DEFAULT 100,
    brightnessLower INT NOT NULL DEFAULT 0,
    mode INT NOT NULL DEFAULT 0,
    fadeUpOnce DOUBLE NOT NULL DEFAULT 0,
    fadeDownOnce DOUBLE NOT NULL DEFAULT 0,
    fadeUpPer INT NOT NULL DEFAULT 0,
    fadeDownPer INT NOT NULL DEFAULT 0,
    period DOUBLE NOT NULL DEFAULT 1,
    pulse INT NOT NULL DEFAULT 50,
    channel INT NOT NULL DEFAULT 1,
    -- A real like the view's parameter; the creating call passes whole numbers.
    speed DOUBLE NOT NULL DEFAULT 100,
    digitalProtocol INT NOT NULL DEFAULT 0,
    digitalSlot INT NOT NULL DEFAULT 0,
    digitalAddress INT NOT NULL DEFAULT 1,
    elementID INT NOT NULL DEFAULT 0,
    voltage INT NOT NULL DEFAULT 10,
    pwm INT NOT NULL DEFAULT 0,
    pulseDuration INT NOT NULL DEFAULT 500,
    PRIMARY KEY (id),
    CONSTRAINT accessories_object FOREIGN KEY (id) REFERENCES objects (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE OR REPLACE VIEW v_accessories AS
    SELECT o.id, o.type, a.name, a.subtype, a.trackType, a.plugID, a.current, a.brightness, a.brightnessUpper,
           a.brightnessLower, a.mode, a.fadeUpOnce, a.fadeDownOnce, a.fadeUpPer, a.fadeDownPer, a.period,
           a.pulse, a.channel, a.speed, a.digitalProtocol, a.digitalSlot, a.digitalAddress, a.elementID,
           a.voltage, a.pwm, a.pulseDuration
    FROM objects o JOIN accessories a ON a.id = o.id
    WHERE o.type = 4;

-- Creates an accessory; newId receives its id. Both rows are written, or none.
DELIMITER //
CREATE OR REPLACE PROCEDURE newAccessory(OUT newId INT, IN pName VARCHAR(255), IN pSubtype INT,
                                         IN pTrackType INT, IN pPlugID INT, IN pCurrent INT, IN pBrightness INT,
                                         IN pBrightnessUpper INT, IN pBrightnessLower INT, IN pMode INT,
                                         IN pFadeUpOnce DOUBLE, IN pFadeDownOnce DOUBLE, IN pFadeUpPer INT,
                                         IN pFadeDownPer INT, IN pPeriod DOUBLE, IN pPulse INT, IN pChannel INT,
                                         IN pSpeed INT, IN pDigitalProtocol INT, IN pDigitalSlot INT,
                                         IN pDigitalAddress INT, IN pElementID INT, IN pVoltage INT, IN pPwm INT,
                                         IN pPulseDuration INT)
BEGIN
    DECLARE own BOOLEAN;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        CALL endCreation(own, FALSE);
        RESIGNAL;
    END;
    CALL beginCreation(own);
    INSERT INTO objects (type) VALUES (4);
    SET newId = LAST_INSERT_ID();
    INSERT INTO accessories (id, name, subtype, trackType, plugID, current, brightness, brightnessUpper,
                             brightnessLower, mode, fadeUpOnce, fadeDownOnce, fadeUpPer, fadeDownPer, period,
                             pulse, channel, speed, digitalProtocol, digitalSlot, digitalAddress, elementID,
                             voltage, pwm, pulseDuration)
        VALUES (newId, pName, pSubtype, pTrackType, pPlugID, pCurrent, pBrightness, pBrightnessUpper,
                pBrightnessLower, pMode, pFadeUpOnce, pFadeDownOnce, pFadeUpPer, pFadeDownPer, pPeriod, pPulse,
                pChannel, pSpeed, pDigitalProtocol, pDigitalSlot, pDigitalAddress, pElementID, pVoltage, pPwm,
                pPulseDuration);
    CALL endCreation(own, TRUE);
END //
DELIMITER ;

CREATE OR REPLACE PROCEDURE removeAccessory(IN pId INT)
    DELETE FROM objects WHERE id = pId AND type = 4;

CREATE TABLE IF NOT EXISTS sensors (
    id INT NOT NULL,
    name VARCHAR(255) NOT NULL DEFAULT 'Neuer Sensor',
    direction INT NOT NULL DEFAULT 0,
    subtype INT NOT NULL DEFAULT 1,
    pulseBreak INT NOT NULL DEFAULT 20,
    plugID INT NOT NULL DEFAULT 0,
    channel INT NOT NULL DEFAULT 2,
    elementID INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    CONSTRAINT sensors_object FOREIGN KEY (id) REFERENCES objects (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE OR REPLACE VIEW v_sensors AS
    SELECT o.id, o.type, s.name, s.direction, s.subtype, s.pulseBreak, s.plugID, s.channel, s.elementID
    FROM objects o JOIN sensors s ON s.id = o.id
    WHERE o.type = 16;

-- Creates a sensor; newId receives its id. Both rows are written, or none.
DELIMITER //
CREATE OR REPLACE PROCEDURE newSensor(OUT newId INT, IN pName VARCHAR(255), IN pDirection INT, IN pSubtype INT,
                                      IN pPulseBreak INT, IN pPlugID INT, IN pChannel INT, IN pElementID INT)
BEGIN
    DECLARE own BOOLEAN;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        CALL endCreation(own, FALSE);
        RESIGNAL;
    END;
    CALL beginCreation(own);
    INSERT INTO objects (type) VALUES (16);
    SET newId = LAST_INSERT_ID();
    INSERT INTO sensors (id, name, direction, subtype, pulseBreak, plugID, channel, elementID)
        VALUES (newId, pName, pDirection, pSubtype, pPulseBreak, pPlugID, pChannel, pElementID);
    CALL endCreation(own, TRUE);
END //
DELIMITER ;

CREATE OR REPLACE PROCEDURE removeSensor(IN pId INT)
    DELETE FROM objects WHERE id = pId AND type = 16;

-- The database manager reads these kinds through their views.
INSERT IGNORE INTO elementTables (type, viewName) VALUES
    (3, 'v_signals'),
    (4, 'v_accessories'),
    (16, 'v_sensors');
