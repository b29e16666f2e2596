-- Track elements (object type 5), micro elements (6), measures (12) and
-- layers (15): one column per stored parameter, named like it.

CREATE TABLE IF NOT EXISTS trackplanElements (
    id INT NOT NULL,
    subtype INT NOT NULL DEFAULT 0,
    x1 INT NOT NULL DEFAULT 0,
    y1 INT NOT NULL DEFAULT 0,
    z1 INT NOT NULL DEFAULT 0,
    rotation INT NOT NULL DEFAULT 0,
    itemID INT NOT NULL DEFAULT 0,
    layer INT NOT NULL DEFAULT 0,
    connDelimME INT NOT NULL DEFAULT 0,
    connSigME INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    CONSTRAINT trackplanElements_object FOREIGN KEY (id) REFERENCES objects (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE OR REPLACE VIEW v_trackplanElements AS
    SELECT o.id, o.type, e.subtype, e.x1, e.y1, e.z1, e.rotation, e.itemID, e.layer, e.connDelimME,
           e.connSigME
    FROM objects o JOIN trackplanElements e ON e.id = o.id
    WHERE o.type = 5;

-- Creates a track element; newId receives its id. Both rows are written, or none.
DELIMITER //
CREATE OR REPLACE PROCEDURE newTrackplanElement(OUT newId INT, IN pSubtype INT, IN pX1 INT, IN pY1 INT,
                                                IN pZ1 INT, IN pRotation INT, IN pItemID INT, IN pLayer INT)
BEGIN
    DECLARE own BOOLEAN;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        CALL endCreation(own, FALSE);
        RESIGNAL;
    END;
    CALL beginCreation(own);
    INSERT INTO objects (type) VALUES (5);
    SET newId = LAST_INSERT_ID();
    INSERT INTO trackplanElements (id, subtype, x1, y1, z1, rotation, itemID, layer)
        VALUES (newId, pSubtype, pX1, pY1, pZ1, pRotation, pItemID, pLayer);
    CALL endCreation(own, TRUE);
END //
DELIMITER ;

CREATE OR REPLACE PROCEDURE removeTrackplanElement(IN pId INT)
    DELETE FROM objects WHERE id = pId AND type = 5;

CREATE TABLE IF NOT EXISTS trackplanMicroElements (
    id INT NOT NULL,
    subtype INT NOT NULL DEFAULT 0,
    x1 INT NOT NULL DEFAULT 0,
    y1 INT NOT NULL DEFAULT 0,
    z1 INT NOT NULL DEFAULT 0,
    x2 DOUBLE NOT NULL DEFAULT 0,
    y2 DOUBLE NOT NULL DEFAULT 0,
    z2 DOUBLE NOT NULL DEFAULT 0,
    x3 DOUBLE NOT NULL DEFAULT 0,
    rotation INT NOT NULL DEFAULT 0,
    itemID INT NOT NULL DEFAULT 0,
    layer INT NOT NULL DEFAULT 0,
    symbolID VARCHAR(255) NOT NULL DEFAULT '',
    connElem INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    CONSTRAINT trackplanMicroElements_object FOREIGN KEY (id) REFERENCES objects (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE OR REPLACE VIEW v_trackplanMicroElements AS
    SELECT o.id, o.type, m.subtype, m.x1, m.y1, m.z1, m.x2, m.y2, m.z2, m.x3, m.rotation, m.itemID,
           m.layer, m.symbolID, m.connElem
    FROM objects o JOIN trackplanMicroElements m ON m.id = o.id
    WHERE o.type = 6;

-- Creates a micro element; newId receives its id. Both rows are written, or none.
DELIMITER //
CREATE OR REPLACE PROCEDURE newTrackplanMicroElement(OUT newId INT, IN pSubtype INT, IN pX1 INT, IN pY1 INT,
                                                     IN pZ1 INT, IN pX2 DOUBLE, IN pY2 DOUBLE, IN pZ2 DOUBLE,
                                                     IN pX3 DOUBLE, IN pRotation INT, IN pItemID INT,
                                                     IN pLayer INT, IN pSymbolID VARCHAR(255),
                                                     IN pConnElem INT)
BEGIN
    DECLARE own BOOLEAN;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        CALL endCreation(own, FALSE);
        RESIGNAL;
    END;
    CALL beginCreation(own);
    INSERT INTO objects (type) VALUES (6);
    SET newId = LAST_INSERT_ID();
    INSERT INTO trackplanMicroElements (id, subtype, x1, y1, z1, x2, y2, z2, x3, rotation, itemID, layer,
                                        symbolID, connElem)
        VALUES (newId, pSubtype, pX1, pY1, pZ1, pX2, pY2, pZ2, pX3, pRotation, pItemID, pLayer, pSymbolID,
                pConnElem);
    CALL endCreation(own, TRUE);
END //
DELIMITER ;

CREATE OR REPLACE PROCEDURE removeTrackplanMicroElement(IN pId INT)
    DELETE FROM objects WHERE id = pId AND type = 6;

-- Lengths in millimetres; numElems is the element count of the stretch.
CREATE TABLE IF NOT EXISTS trackMeasurements (
    id INT NOT NULL,
    startElem INT NOT NULL DEFAULT 0,
    endElem INT NOT NULL DEFAULT 0,
    manLength DOUBLE NOT NULL DEFAULT 0,
    calcLength DOUBLE NOT NULL DEFAULT 0,
    estLength DOUBLE NOT NULL DEFAULT 0,
    vHeight DOUBLE NOT NULL DEFAULT 0,
    numElems DOUBLE NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    CONSTRAINT trackMeasurements_object FOREIGN KEY (id) REFERENCES objects (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE OR REPLACE VIEW v_trackMeasurements AS
    SELECT o.id, o.type, t.startElem, t.endElem, t.manLength, t.calcLength, t.estLength, t.vHeight,
           t.numElems
    FROM objects o JOIN trackMeasurements t ON t.id = o.id
    WHERE o.type = 12;

-- Creates a measure; newId receives its id. Both rows are written, or none.
DELIMITER //
CREATE OR REPLACE PROCEDURE newTrackMeasurement(OUT newId INT, IN pManLength DOUBLE, IN pCalcLength DOUBLE,
                                                IN pEstLength DOUBLE, IN pVHeight DOUBLE,
                                                IN pNumElems DOUBLE, IN pStartElem INT, IN pEndElem INT)
BEGIN
    DECLARE own BOOLEAN;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        CALL endCreation(own, FALSE);
        RESIGNAL;
    END;
    CALL beginCreation(own);
    INSERT INTO objects (type) VALUES (12);
    SET newId = LAST_INSERT_ID();
    INSERT INTO trackMeasurements (id, startElem, endElem, manLength, calcLength, estLength, vHeight,
                                   numElems)
        VALUES (newId, pStartElem, pEndElem, pManLength, pCalcLength, pEstLength, pVHeight, pNumElems);
    CALL endCreation(own, TRUE);
END //
DELIMITER ;

-- The earlier name of removeMeasurement; a database loaded before keeps it otherwise.
DROP PROCEDURE IF EXISTS removeTrackMeasurement;

CREATE OR REPLACE PROCEDURE removeMeasurement(IN pId INT)
    DELETE FROM objects WHERE id = pId AND type = 12;

CREATE TABLE IF NOT EXISTS layers (
    id INT NOT NULL,
    name VARCHAR(255) NOT NULL DEFAULT '',
    zPosition INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    CONSTRAINT layers_object FOREIGN KEY (id) REFERENCES objects (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE OR REPLACE VIEW v_layers AS
    SELECT o.id, o.type, l.name, l.zPosition
    FROM objects o JOIN layers l ON l.id = o.id
    WHERE o.type = 15;

-- Creates a layer; newId receives its id. Both rows are written, or none.
DELIMITER //
CREATE OR REPLACE PROCEDURE newLayer(OUT newId INT, IN pName VARCHAR(255), IN pZPosition INT)
BEGIN
    DECLARE own BOOLEAN;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        CALL endCreation(own, FALSE);
        RESIGNAL;
    END;
    CALL beginCreation(own);
    INSERT INTO objects (type) VALUES (15);
    SET newId = LAST_INSERT_ID();
    INSERT INTO layers (id, name, zPosition) VALUES (newId, pName, pZPosition);
    CALL endCreation(own, TRUE);
END //
DELIMITER ;

CREATE OR REPLACE PROCEDURE removeLayer(IN pId INT)
    DELETE FROM objects WHERE id = pId AND type = 15;

-- The database manager reads these kinds through their views.
INSERT IGNORE INTO elementTables (type, viewName) VALUES
    (5, 'v_trackplanElements'),
    (6, 'v_trackplanMicroElements'),
    (12, 'v_trackMeasurements'),
    (15, 'v_layers');
