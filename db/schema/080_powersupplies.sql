-- Power supplies (object type 8): the feed of one block, carried by one
-- channel of a plug. One column per stored parameter, named like it.

CREATE TABLE IF NOT EXISTS powersupplies (
    id INT NOT NULL,
    plugID INT NOT NULL DEFAULT 0,
    elementID INT NOT NULL DEFAULT 0,
    name VARCHAR(255) NOT NULL DEFAULT 'Gleisstrom',
    invert INT NOT NULL DEFAULT 0,
    terminalLoop INT NOT NULL DEFAULT 0,
    putOnBlock INT NOT NULL DEFAULT 0,
    channel INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    CONSTRAINT powersupplies_object FOREIGN KEY (id) REFERENCES objects (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE OR REPLACE VIEW v_powersupplies AS
    SELECT o.id, o.type, p.plugID, p.elementID, p.name, p.invert, p.terminalLoop, p.putOnBlock, p.channel
    FROM objects o JOIN powersupplies p ON p.id = o.id
    WHERE o.type = 8;

-- Creates a power supply; newId receives its id. Both rows are written, or none.
DELIMITER //
CREATE OR REPLACE PROCEDURE newPowersupply(OUT newId INT, IN pPlugID INT, IN pElementID INT, IN pName VARCHAR(255),
                                           IN pInvert INT, IN pTerminalLoop INT, IN pPutOnBlock INT,
                                           IN pChannel INT)
BEGIN
    DECLARE own BOOLEAN;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        CALL endCreation(own, FALSE);
        RESIGNAL;
    END;
    CALL beginCreation(own);
    INSERT INTO objects (type) VALUES (8);
    SET newId = LAST_INSERT_ID();
    INSERT INTO powersupplies (id, plugID, elementID, name, invert, terminalLoop, putOnBlock, channel)
        VALUES (newId, pPlugID, pElementID, pName, pInvert, pTerminalLoop, pPutOnBlock, pChannel);
    CALL endCreation(own, TRUE);
END //
DELIMITER ;

CREATE OR REPLACE PROCEDURE removePowerSupply(IN pId INT)
    DELETE FROM objects WHERE id = pId AND type = 8;

-- The database manager reads power supplies through their view.
INSERT IGNORE INTO elementTables (type, viewName) VALUES (8, 'v_powersupplies');
