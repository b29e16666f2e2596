-- The catalogues' tables and their seed rows. The view v_catalogues
-- (002_objects.sql) lists which table feeds which catalogue type; the rows
-- of each table are read in primary-key order.

-- Catalogues 1 to 3: the switch states each turnout, signal or accessory
-- subtype can take, one row per state.
CREATE TABLE IF NOT EXISTS turnoutStates (
    type INT NOT NULL,
    state INT NOT NULL,
    PRIMARY KEY (type, state)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS signalStates (
    type INT NOT NULL,
    state INT NOT NULL,
    PRIMARY KEY (type, state)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS accessoryStates (
    type INT NOT NULL,
    state INT NOT NULL,
    PRIMARY KEY (type, state)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Catalogue 4: the geometry of each track element type, one connection line
-- per row from micro position (x1, y1, z1) to (x2, y2, z2), passable in
-- switch state "state". "line" keeps the order in which the lines are added.
CREATE TABLE IF NOT EXISTS trackplanElementTypes (
    type INT NOT NULL,
    line INT NOT NULL,
    x1 INT NOT NULL,
    y1 INT NOT NULL,
    z1 INT NOT NULL,
    x2 INT NOT NULL,
    y2 INT NOT NULL,
    z2 INT NOT NULL,
    state INT NOT NULL,
    PRIMARY KEY (type, line)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Catalogue 5: the view that holds the rows of each object type. Each kind's
-- schema file adds the row of its own view.
CREATE TABLE IF NOT EXISTS elementTables (
    type INT NOT NULL,
    viewName VARCHAR(64) NOT NULL,
    PRIMARY KEY (type)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Catalogue 6: the choices of each setting subtype, in "position" order.
CREATE TABLE IF NOT EXISTS settingChoices (
    position INT NOT NULL AUTO_INCREMENT,
    idSettingSubtypes INT NOT NULL,
    alias VARCHAR(255) NOT NULL,
    intValue INT NOT NULL DEFAULT 0,
    doubleValue DOUBLE NOT NULL DEFAULT 0,
    stringValue VARCHAR(255) NOT NULL DEFAULT '',
    PRIMARY KEY (position),
    KEY settingChoices_subtype (idSettingSubtypes)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

INSERT IGNORE INTO catalogues (type, tableName) VALUES
    (1, 'turnoutStates'),
    (2, 'signalStates'),
    (3, 'accessoryStates'),
    (4, 'trackplanElementTypes'),
    (5, 'elementTables'),
    (6, 'settingChoices');

-- Turnout states: 1 left, 2 right, 3 straight, 4 curved; keyed by the track
-- element type of the turnout.
INSERT IGNORE INTO turnoutStates (type, state) VALUES
    (1, 1), (1, 3),          -- 2-way left
    (2, 2), (2, 3),          -- 2-way right
    (3, 1), (3, 2), (3, 3),  -- 3-way
    (4, 3), (4, 4),          -- double slip
    (11, 3), (11, 4),        -- scissor crossover
    (12, 1), (12, 2),        -- Y
    (13, 2), (13, 3),        -- curved right
    (14, 1), (14, 3),        -- curved left
    (20, 1), (20, 3),        -- crossover left
    -- crossover right
    (21, 2), (21, 3);

-- Signal states (aspects): HP0_FB0 1, HP1_FB1 2, HP2 3, VR0 4, VR1 5, VR2 6,
-- SH1 13, SH0 14; the signal types whose names give their aspects.
INSERT IGNORE INTO signalStates (type, state) VALUES
    (1, 1), (1, 2),          -- semaphore Hp0/Hp1
    (2, 1), (2, 2), (2, 3),  -- semaphore Hp0/Hp1/Hp2
    (3, 4), (3, 5), (3, 6),  -- semaphore distant Vr0/Vr1/Vr2
    (4, 14), (4, 13),        -- semaphore shunting Sh0/Sh1
    -- light shunting Sh0/Sh1
    (5, 14), (5, 13);

-- Accessory states: 0 off, 1 on; LED, lamp, motor, uncoupling track.
INSERT IGNORE INTO accessoryStates (type, state) VALUES
    (11, 0), (11, 1),
    (12, 0), (12, 1),
    (13, 0), (13, 1),
    (14, 0), (14, 1);

-- The standard track pieces in their own frame (y up, entry at the bottom
-- border, the cell border at -120 and +120). Plain track lines are in state
-- 0; turnout lines in the turnout's state.
INSERT IGNORE INTO trackplanElementTypes (type, line, x1, y1, z1, x2, y2, z2, state) VALUES
    (5, 1, 0, -120, 0, 0, 120, 0, 0),       -- straight
    (6, 1, 0, -120, 0, 120, 120, 0, 0),     -- curve 45
    (7, 1, 0, -120, 0, 120, 0, 0, 0),       -- curve 90
    (1, 1, 0, -120, 0, 0, 120, 0, 3),       -- 2-way left: straight
    (1, 2, 0, -120, 0, -120, 120, 0, 1),    --             left
    (2, 1, 0, -120, 0, 0, 120, 0, 3),       -- 2-way right: straight
    (2, 2, 0, -120, 0, 120, 120, 0, 2),     --              right
    (3, 1, 0, -120, 0, 0, 120, 0, 3),       -- 3-way: straight
    (3, 2, 0, -120, 0, -120, 120, 0, 1),    --        left
    (3, 3, 0, -120, 0, 120, 120, 0, 2),     --        right
    (8, 1, 0, -120, 0, 0, 120, 0, 0),       -- fixed crossing
    (8, 2, -120, 0, 0, 120, 0, 0, 0),
    -- bumper: the track ends at the centre
    (9, 1, 0, -120, 0, 0, 0, 0, 0);

INSERT IGNORE INTO elementTables (type, viewName) VALUES
    (1, 'v_turnouts'),
    (19, 'v_settings'),
    (20, 'v_calibrations');
