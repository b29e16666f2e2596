-- Rolling stock: locomotives (object type 2), waggons (10) and the trains made
-- of them (11). Each kind's view has one column per stored parameter, named
-- like it; single-table updates through the view reach the kind's row.

CREATE TABLE IF NOT EXISTS trains (
    id INT NOT NULL,
    name VARCHAR(255) NOT NULL DEFAULT 'Neuer Zug',
    subtype INT NOT NULL DEFAULT 1,
    trainMembers VARCHAR(1024) NOT NULL DEFAULT '',
    maxAcceleration DOUBLE NOT NULL DEFAULT 20,
    maxDeceleration DOUBLE NOT NULL DEFAULT 20,
    speedMax DOUBLE NOT NULL DEFAULT 120,
    speedIntMin INT NOT NULL DEFAULT 70,
    speedIntMax INT NOT NULL DEFAULT 800,
    speedIntStart INT NOT NULL DEFAULT 15,
    useKickStart TINYINT NOT NULL DEFAULT 1,
    decoderType INT NOT NULL DEFAULT 0,
    address INT NOT NULL DEFAULT 0,
    speedSteps INT NOT NULL DEFAULT 0,
    length DOUBLE NOT NULL DEFAULT 0,
    gyro TINYINT NOT NULL DEFAULT 0,
    functions INT NOT NULL DEFAULT 0,
    direction INT NOT NULL DEFAULT 0,
    vMRwSAt1kmh DOUBLE NOT NULL DEFAULT 0,
    pwmAt1kmh INT NOT NULL DEFAULT 0,
    vMRwSAtSpeedMax DOUBLE NOT NULL DEFAULT 0,
    pwmAtSpeedMax INT NOT NULL DEFAULT 0,
    x1 INT NOT NULL DEFAULT 0,
    y1 INT NOT NULL DEFAULT 0,
    layer INT NOT NULL DEFAULT 0,
    isSet INT NOT NULL DEFAULT 0,
    shunt INT NOT NULL DEFAULT 0,
    nextIsolatorId INT NOT NULL DEFAULT 0,
    segmentID INT NOT NULL DEFAULT 0,
    lastBlockLocalID INT NOT NULL DEFAULT 0,
    distTPosToNextDelim DOUBLE NOT NULL DEFAULT -1,
    startTrSegElemID INT NOT NULL DEFAULT 0,
    endTrSegElemID INT NOT NULL DEFAULT 0,
    signalSpeedLimit DOUBLE NOT NULL DEFAULT -1,
    PRIMARY KEY (id),
    CONSTRAINT trains_object FOREIGN KEY (id) REFERENCES objects (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE OR REPLACE VIEW v_trains AS
    SELECT o.id, o.type, t.name, t.subtype, t.trainMembers, t.maxAcceleration, t.maxDeceleration,
           t.speedMax, t.speedIntMin, t.speedIntMax, t.speedIntStart, t.useKickStart, t.decoderType,
           t.address, t.speedSteps, t.length, t.gyro, t.functions, t.direction, t.vMRwSAt1kmh,
           t.pwmAt1kmh, t.vMRwSAtSpeedMax, t.pwmAtSpeedMax, t.x1, t.y1, t.layer, t.isSet, t.shunt,
           t.nextIsolatorId, t.segmentID, t.lastBlockLocalID, t.distTPosToNextDelim,
           t.startTrSegElemID, t.endTrSegElemID, t.signalSpeedLimit
    FROM objects o JOIN trains t ON t.id = o.id
    WHERE o.type = 11;

-- Creates a train; newId receives its id. Both rows are written, or none.
DELIMITER //
CREATE OR REPLACE PROCEDURE newTrain(OUT newId INT, IN pName VARCHAR(255), IN pSubtype INT,
                                     IN pMaxAcceleration INT, IN pMaxDeceleration INT,
                                     IN pTrainMembers VARCHAR(1024))
BEGIN
    DECLARE own BOOLEAN;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        CALL endCreation(own, FALSE);
        RESIGNAL;
    END;
    CALL beginCreation(own);
    INSERT INTO objects (type) VALUES (11);
    SET newId = LAST_INSERT_ID();
    INSERT INTO trains (id, name, subtype, maxAcceleration, maxDeceleration, trainMembers)
        VALUES (newId, pName, pSubtype, pMaxAcceleration, pMaxDeceleration, pTrainMembers);
    CALL endCreation(own, TRUE);
END //
DELIMITER ;

CREATE OR REPLACE PROCEDURE removeTrain(IN pId INT)
    DELETE FROM objects WHERE id = pId AND type = 11;

-- "speedLimit" is handed over on creation but is no parameter of a locomotive.
CREATE TABLE IF NOT EXISTS locomotives (
    id INT NOT NULL,
    name VARCHAR(255) NOT NULL DEFAULT '',
    subtype INT NOT NULL DEFAULT 0,
    track INT NOT NULL DEFAULT 2,
    length DOUBLE NOT NULL DEFAULT 4,
    speedMax DOUBLE NOT NULL DEFAULT 120,
    speedLimit DOUBLE NOT NULL DEFAULT 120,
    speedIntMin INT NOT NULL DEFAULT 70,
    speedIntMax INT NOT NULL DEFAULT 500,
    speedIntStart INT NOT NULL DEFAULT 15,
    useKickStart TINYINT NOT NULL DEFAULT 1,
    direction INT NOT NULL DEFAULT 1,
    decoderType INT NOT NULL DEFAULT 0,
    speedSteps INT NOT NULL DEFAULT 0,
    address INT NOT NULL DEFAULT 0,
    f1Icon INT NOT NULL DEFAULT 0,
    f2Icon INT NOT NULL DEFAULT 0,
    f3Icon INT NOT NULL DEFAULT 0,
    f4Icon INT NOT NULL DEFAULT 0,
    f5Icon INT NOT NULL DEFAULT 0,
    f6Icon INT NOT NULL DEFAULT 0,
    f7Icon INT NOT NULL DEFAULT 0,
    f8Icon INT NOT NULL DEFAULT 0,
    f9Icon INT NOT NULL DEFAULT 0,
    f10Icon INT NOT NULL DEFAULT 0,
    f11Icon INT NOT NULL DEFAULT 0,
    f12Icon INT NOT NULL DEFAULT 0,
    f13Icon INT NOT NULL DEFAULT 0,
    f14Icon INT NOT NULL DEFAULT 0,
    f15Icon INT NOT NULL DEFAULT 0,
    f16Icon INT NOT NULL DEFAULT 0,
    f17Icon INT NOT NULL DEFAULT 0,
    f18Icon INT NOT NULL DEFAULT 0,
    f19Icon INT NOT NULL DEFAULT 0,
    f20Icon INT NOT NULL DEFAULT 0,
    f21Icon INT NOT NULL DEFAULT 0,
    f22Icon INT NOT NULL DEFAULT 0,
    f23Icon INT NOT NULL DEFAULT 0,
    f24Icon INT NOT NULL DEFAULT 0,
    f25Icon INT NOT NULL DEFAULT 0,
    f26Icon INT NOT NULL DEFAULT 0,
    f27Icon INT NOT NULL DEFAULT 0,
    f28Icon INT NOT NULL DEFAULT 0,
    f29Icon INT NOT NULL DEFAULT 0,
    f30Icon INT NOT NULL DEFAULT 0,
    f31Icon INT NOT NULL DEFAULT 0,
    f32Icon INT NOT NULL DEFAULT 0,
    f1Name VARCHAR(255) NOT NULL DEFAULT '',
    f2Name VARCHAR(255) NOT NULL DEFAULT '',
    f3Name VARCHAR(255) NOT NULL DEFAULT '',
    f4Name VARCHAR(255) NOT NULL DEFAULT '',
    f5Name VARCHAR(255) NOT NULL DEFAULT '',
    f6Name VARCHAR(255) NOT NULL DEFAULT '',
    f7Name VARCHAR(255) NOT NULL DEFAULT '',
    f8Name VARCHAR(255) NOT NULL DEFAULT '',
    f9Name VARCHAR(255) NOT NULL DEFAULT '',
    f10Name VARCHAR(255) NOT NULL DEFAULT '',
    f11Name VARCHAR(255) NOT NULL DEFAULT '',
    f12Name VARCHAR(255) NOT NULL DEFAULT '',
    f13Name VARCHAR(255) NOT NULL DEFAULT '',
    f14Name VARCHAR(255) NOT NULL DEFAULT '',
    f15Name VARCHAR(255) NOT NULL DEFAULT '',
    f16Name VARCHAR(255) NOT NULL DEFAULT '',
    f17Name VARCHAR(255) NOT NULL DEFAULT '',
    f18Name VARCHAR(255) NOT NULL DEFAULT '',
    f19Name VARCHAR(255) NOT NULL DEFAULT '',
    f20Name VARCHAR(255) NOT NULL DEFAULT '',
    f21Name VARCHAR(255) NOT NULL DEFAULT '',
    f22Name VARCHAR(255) NOT NULL DEFAULT '',
    f23Name VARCHAR(255) NOT NULL DEFAULT '',
    f24Name VARCHAR(255) NOT NULL DEFAULT '',
    f25Name VARCHAR(255) NOT NULL DEFAULT '',
    f26Name VARCHAR(255) NOT NULL DEFAULT '',
    f27Name VARCHAR(255) NOT NULL DEFAULT '',
    f28Name VARCHAR(255) NOT NULL DEFAULT '',
    f29Name VARCHAR(255) NOT NULL DEFAULT '',
    f30Name VARCHAR(255) NOT NULL DEFAULT '',
    f31Name VARCHAR(255) NOT NULL DEFAULT '',
    f32Name VARCHAR(255) NOT NULL DEFAULT '',
    switchFunctions INT NOT NULL DEFAULT 0,
    activeFunctions INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    CONSTRAINT locomotives_object FOREIGN KEY (id) REFERENCES objects (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE OR REPLACE VIEW v_locomotives AS
    SELECT o.id, o.type, l.name, l.subtype, l.track, l.length, l.speedMax, l.speedIntMin,
           l.speedIntMax, l.speedIntStart, l.useKickStart, l.direction, l.decoderType, l.speedSteps,
           l.address,
           l.f1Icon, l.f2Icon, l.f3Icon, l.f4Icon, l.f5Icon, l.f6Icon, l.f7Icon, l.f8Icon, l.f9Icon,
           l.f10Icon, l.f11Icon, l.f12Icon, l.f13Icon, l.f14Icon, l.f15Icon, l.f16Icon, l.f17Icon,
           l.f18Icon, l.f19Icon, l.f20Icon, l.f21Icon, l.f22Icon, l.f23Icon, l.f24Icon, l.f25Icon,
           l.f26Icon, l.f27Icon, l.f28Icon, l.f29Icon, l.f30Icon, l.f31Icon, l.f32Icon,
           l.f1Name, l.f2Name, l.f3Name, l.f4Name, l.f5Name, l.f6Name, l.f7Name, l.f8Name, l.f9Name,
           l.f10Name, l.f11Name, l.f12Name, l.f13Name, l.f14Name, l.f15Name, l.f16Name, l.f17Name,
           l.f18Name, l.f19Name, l.f20Name, l.f21Name, l.f22Name, l.f23Name, l.f24Name, l.f25Name,
           l.f26Name, l.f27Name, l.f28Name, l.f29Name, l.f30Name, l.f31Name, l.f32Name,
           l.switchFunctions, l.activeFunctions
    FROM objects o JOIN locomotives l ON l.id = o.id
    WHERE o.type = 2;

DELIMITER //
CREATE OR REPLACE PROCEDURE newLocomotive(OUT newId INT, IN pName VARCHAR(255), IN pTrack INT,
                                          IN pLength DOUBLE, IN pSpeedMax INT, IN pSpeedIntMin INT,
                                          IN pSpeedIntMax INT, IN pSpeedIntStart INT,
                                          IN pUseKickStart INT, IN pSubtype INT, IN pSpeedLimit INT,
                                          IN pDirection INT)
BEGIN
    DECLARE own BOOLEAN;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        CALL endCreation(own, FALSE);
        RESIGNAL;
    END;
    CALL beginCreation(own);
    INSERT INTO objects (type) VALUES (2);
    SET newId = LAST_INSERT_ID();
    INSERT INTO locomotives (id, name, track, length, speedMax, speedIntMin, speedIntMax, speedIntStart,
                             useKickStart, subtype, speedLimit, direction)
        VALUES (newId, pName, pTrack, pLength, pSpeedMax, pSpeedIntMin, pSpeedIntMax, pSpeedIntStart,
                pUseKickStart, pSubtype, pSpeedLimit, pDirection);
    CALL endCreation(own, TRUE);
END //
DELIMITER ;

CREATE OR REPLACE PROCEDURE removeLocomotive(IN pId INT)
    DELETE FROM objects WHERE id = pId AND type = 2;

CREATE TABLE IF NOT EXISTS waggons (
    id INT NOT NULL,
    name VARCHAR(255) NOT NULL DEFAULT '',
    subtype INT NOT NULL DEFAULT 0,
    decoderType INT NOT NULL DEFAULT 0,
    address INT NOT NULL DEFAULT 0,
    track INT NOT NULL DEFAULT 0,
    length DOUBLE NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    CONSTRAINT waggons_object FOREIGN KEY (id) REFERENCES objects (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE OR REPLACE VIEW v_waggons AS
    SELECT o.id, o.type, w.name, w.subtype, w.decoderType, w.address, w.track, w.length
    FROM objects o JOIN waggons w ON w.id = o.id
    WHERE o.type = 10;

DELIMITER //
CREATE OR REPLACE PROCEDURE newWaggon(OUT newId INT, IN pName VARCHAR(255), IN pSubtype INT,
                                      IN pDecoderType INT, IN pAddress INT, IN pTrack INT,
                                      IN pLength DOUBLE)
BEGIN
    DECLARE own BOOLEAN;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        CALL endCreation(own, FALSE);
        RESIGNAL;
    END;
    CALL beginCreation(own);
    INSERT INTO objects (type) VALUES (10);
    SET newId = LAST_INSERT_ID();
    INSERT INTO waggons (id, name, subtype, decoderType, address, track, length)
        VALUES (newId, pName, pSubtype, pDecoderType, pAddress, pTrack, pLength);
    CALL endCreation(own, TRUE);
END //
DELIMITER ;

CREATE OR REPLACE PROCEDURE removeWaggon(IN pId INT)
    DELETE FROM objects WHERE id = pId AND type = 10;

-- The database manager reads each kind through its view.
INSERT IGNORE INTO elementTables (type, viewName) VALUES
    (2, 'v_locomotives'),
    (10, 'v_waggons'),
    (11, 'v_trains');
