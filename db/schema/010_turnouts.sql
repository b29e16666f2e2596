-- Turnouts (object type 1).
CREATE TABLE IF NOT EXISTS turnouts (
    id INT NOT NULL,
    name VARCHAR(255) NOT NULL DEFAULT 'Neue Weiche',
    subtype INT NOT NULL DEFAULT 1,
    trackType INT NOT NULL DEFAULT 0,
    state INT NOT NULL DEFAULT 3,
    plugID INT NOT NULL DEFAULT 0,
    pulseDuration INT NOT NULL DEFAULT 500,
    poles INT NOT NULL DEFAULT 5,
    invert INT NOT NULL DEFAULT 0,
    digitalProtocol INT NOT NULL DEFAULT 0,
    digitalSlot INT NOT NULL DEFAULT 0,
    digitalAddress INT NOT NULL DEFAULT 1,
    elementID INT NOT NULL DEFAULT 0,
    ac INT NOT NULL DEFAULT 0,
    pulsePercentage INT NOT NULL DEFAULT 50,
    pulseFrequency INT NOT NULL DEFAULT 100,
    PRIMARY KEY (id),
    CONSTRAINT turnouts_object FOREIGN KEY (id) REFERENCES objects (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One column per stored parameter; single-table updates through it reach
-- the turnout's row.
CREATE OR REPLACE VIEW v_turnouts AS
    SELECT o.id, o.type, t.name, t.subtype, t.trackType, t.state, t.plugID, t.pulseDuration,
           t.poles, t.invert, t.digitalProtocol, t.digitalSlot, t.digitalAddress, t.elementID,
           t.ac, t.pulsePercentage, t.pulseFrequency
    FROM objects o JOIN turnouts t ON t.id = o.id
    WHERE o.type = 1;

-- Creates a turnout; newId receives its id. Both rows are written, or none.
DELIMITER //
CREATE OR REPLACE PROCEDURE newTurnout(OUT newId INT, IN pName VARCHAR(255), IN pSubtype INT,
                                       IN pTrackType INT, IN pState INT, IN pPlugID INT,
                                       IN pPulseDuration INT, IN pPoles INT, IN pInvert INT,
                                       IN pDigitalProtocol INT, IN pDigitalSlot INT,
                                       IN pDigitalAddress INT, IN pElementID INT, IN pAc INT,
                                       IN pPulsePercentage INT, IN pPulseFrequency INT)
BEGIN
    DECLARE own BOOLEAN;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        CALL endCreation(own, FALSE);
        RESIGNAL;
    END;
    CALL beginCreation(own);
    INSERT INTO objects (type) VALUES (1);
    SET newId = LAST_INSERT_ID();
    INSERT INTO turnouts (id, name, subtype, trackType, state, plugID, pulseDuration, poles, invert,
                          digitalProtocol, digitalSlot, digitalAddress, elementID, ac,
                          pulsePercentage, pulseFrequency)
        VALUES (newId, pName, pSubtype, pTrackType, pState, pPlugID, pPulseDuration, pPoles, pInvert,
                pDigitalProtocol, pDigitalSlot, pDigitalAddress, pElementID, pAc,
                pPulsePercentage, pPulseFrequency);
    CALL endCreation(own, TRUE);
END //
DELIMITER ;

-- Removes a turnout; its turnout row goes with the object row.
CREATE OR REPLACE PROCEDURE removeTurnout(IN pId INT)
    DELETE FROM objects WHERE id = pId AND type = 1;
