-- Plugs (object type 17): one column per parameter that a plug stores.
CREATE TABLE IF NOT EXISTS plugs (
    id INT NOT NULL,
    pnpID INT NOT NULL DEFAULT 0,
    subtype INT NOT NULL DEFAULT 0,
    subSubtype VARCHAR(255) NOT NULL DEFAULT '',
    name VARCHAR(255) NOT NULL DEFAULT '',
    channel INT NOT NULL DEFAULT 1,
    notification TINYINT NOT NULL DEFAULT 0,
    serialNumber VARCHAR(21) NOT NULL DEFAULT '',
    additionalParameters INT NOT NULL DEFAULT 0,
    eepromMasterData VARCHAR(1024) NOT NULL DEFAULT '',
    itemSubtype INT NOT NULL DEFAULT 0,
    itemType INT NOT NULL DEFAULT 0,
    itemNumber INT NOT NULL DEFAULT 0,
    manufacturerPrimary INT NOT NULL DEFAULT 0,
    manufacturerSecondary INT NOT NULL DEFAULT 0,
    itemNumberSecondary INT NOT NULL DEFAULT 0,
    itemShortDescription VARCHAR(255) NOT NULL DEFAULT '',
    preconfigurable INT NOT NULL DEFAULT 0,
    numConfigUpdates INT NOT NULL DEFAULT 0,
    configReserve VARCHAR(255) NOT NULL DEFAULT '',
    hwRevision INT NOT NULL DEFAULT 0,
    psuVoltage INT NOT NULL DEFAULT 0,
    psuPower INT NOT NULL DEFAULT 0,
    manufacturerData VARCHAR(255) NOT NULL DEFAULT '',
    timeFactorMinVal INT NOT NULL DEFAULT 0,
    timeFactorMinExp INT NOT NULL DEFAULT 0,
    timeFactorMaxVal INT NOT NULL DEFAULT 0,
    timeFactorMaxExp INT NOT NULL DEFAULT 0,
    symbolID VARCHAR(255) NOT NULL DEFAULT '',
    connectedItem INT NOT NULL DEFAULT 0,
    connectedPlug INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    CONSTRAINT plugs_object FOREIGN KEY (id) REFERENCES objects (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One column per stored parameter, named like it; single-table updates
-- through it reach the plug's row.
CREATE OR REPLACE VIEW v_plugs AS
    SELECT o.id, o.type, p.pnpID, p.subtype, p.subSubtype, p.name, p.channel, p.notification,
           p.serialNumber, p.additionalParameters, p.eepromMasterData, p.itemSubtype, p.itemType,
           p.itemNumber, p.manufacturerPrimary, p.manufacturerSecondary, p.itemNumberSecondary,
           p.itemShortDescription, p.preconfigurable, p.numConfigUpdates, p.configReserve,
           p.hwRevision, p.psuVoltage, p.psuPower, p.manufacturerData, p.timeFactorMinVal,
           p.timeFactorMinExp, p.timeFactorMaxVal, p.timeFactorMaxExp, p.symbolID,
           p.connectedItem, p.connectedPlug
    FROM objects o JOIN plugs p ON p.id = o.id
    WHERE o.type = 17;

-- Creates a plug; newId receives its id. Both rows are written, or none.
DELIMITER //
CREATE OR REPLACE PROCEDURE newPlug(OUT newId INT, IN pSerialNumber VARCHAR(21), IN pSubtype INT,
                                    IN pChannel INT, IN pSubSubtype VARCHAR(255), IN pItemNumber INT,
                                    IN pItemType INT, IN pItemSubtype INT)
BEGIN
    DECLARE own BOOLEAN;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        CALL endCreation(own, FALSE);
        RESIGNAL;
    END;
    CALL beginCreation(own);
    INSERT INTO objects (type) VALUES (17);
    SET newId = LAST_INSERT_ID();
    INSERT INTO plugs (id, serialNumber, subtype, channel, subSubtype, itemNumber, itemType, itemSubtype)
        VALUES (newId, pSerialNumber, pSubtype, pChannel, pSubSubtype, pItemNumber, pItemType, pItemSubtype);
    CALL endCreation(own, TRUE);
END //
DELIMITER ;

-- Removes a plug; its plug row goes with the object row.
CREATE OR REPLACE PROCEDURE removePlug(IN pId INT)
    DELETE FROM objects WHERE id = pId AND type = 17;

-- The database manager reads plugs through their view.
INSERT IGNORE INTO elementTables (type, viewName) VALUES (17, 'v_plugs');
