-- Version of this schema. The controller works only with the version it was
-- built for and asks for it at start.
CREATE OR REPLACE PROCEDURE databaseID(OUT id INT)
    SET id = 1;
