-- Every object of the layout has one row here. Its id is unique over all
-- object kinds, because the managers find objects by id alone; the kind's own
-- table holds the rest of its values under the same id.
CREATE TABLE IF NOT EXISTS objects (
    id INT NOT NULL AUTO_INCREMENT,
    type INT NOT NULL,
    PRIMARY KEY (id),
    KEY objects_type (type)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- All objects with their object type; the database manager builds its objects
-- from these rows and then fills them from the view of each type.
CREATE OR REPLACE VIEW v_elements AS
    SELECT id, type FROM objects;

-- The catalogues: catalogue type and the table or view that holds its rows.
CREATE TABLE IF NOT EXISTS catalogues (
    type INT NOT NULL,
    tableName VARCHAR(64) NOT NULL,
    PRIMARY KEY (type)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE OR REPLACE VIEW v_catalogues AS
    SELECT type, tableName FROM catalogues;

-- A creating procedure writes its rows in a transaction of its own, or in
-- the caller's when one is open: the caller then takes a failed call back
-- itself (to a savepoint), so that one transaction can hold many creations.
DELIMITER //
CREATE OR REPLACE PROCEDURE beginCreation(OUT own BOOLEAN)
BEGIN
    SET own = @@in_transaction = 0;
    IF own THEN
        START TRANSACTION;
    END IF;
END //

CREATE OR REPLACE PROCEDURE endCreation(IN own BOOLEAN, IN succeeded BOOLEAN)
BEGIN
    IF own AND succeeded THEN
        COMMIT;
    ELSEIF own THEN
        ROLLBACK;
    END IF;
END //
DELIMITER ;
