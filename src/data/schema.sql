-- The three tables of VoiceData.db. Keys are assigned by the database, never 0, larger for later rows.
-- Integer columns refuse text that is not a whole number; the triggers check the value as stored,
-- after the column's own conversion, so '0115' is kept as 115 while 'abc' is refused.

CREATE TABLE _Group (
    Uniqid       INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName    TEXT COLLATE NOCASE,
    TrainNumber  TEXT,
    nDate        INTEGER,
    nFromStation INTEGER,
    nToStation   INTEGER
);

CREATE TABLE _Customer (
    Uniqid       INTEGER PRIMARY KEY AUTOINCREMENT,
    uGroup       INTEGER,
    Seq          TEXT,
    CustomerName TEXT,
    CardID       TEXT,
    Status       INTEGER NOT NULL DEFAULT 0,
    OrderID      TEXT,
    Remark       TEXT
);

-- The passenger list reads one group at a time.
CREATE INDEX _Customer_uGroup ON _Customer(uGroup);

CREATE TABLE _AreaNumber (
    Uniqid  INTEGER PRIMARY KEY AUTOINCREMENT,
    CodeID  TEXT COLLATE NOCASE,
    Tagname TEXT
);

CREATE TRIGGER _Group_integers_insert AFTER INSERT ON _Group
WHEN typeof(NEW.nDate) NOT IN ('integer', 'null')
  OR typeof(NEW.nFromStation) NOT IN ('integer', 'null')
  OR typeof(NEW.nToStation) NOT IN ('integer', 'null')
BEGIN
    SELECT RAISE(ABORT, 'datatype mismatch: nDate, nFromStation and nToStation take whole numbers');
END;

CREATE TRIGGER _Group_integers_update AFTER UPDATE ON _Group
WHEN typeof(NEW.nDate) NOT IN ('integer', 'null')
  OR typeof(NEW.nFromStation) NOT IN ('integer', 'null')
  OR typeof(NEW.nToStation) NOT IN ('integer', 'null')
BEGIN
    SELECT RAISE(ABORT, 'datatype mismatch: nDate, nFromStation and nToStation take whole numbers');
END;

CREATE TRIGGER _Customer_integers_insert AFTER INSERT ON _Customer
WHEN typeof(NEW.uGroup) NOT IN ('integer', 'null')
  OR typeof(NEW.Status) <> 'integer'
BEGIN
    SELECT RAISE(ABORT, 'datatype mismatch: uGroup and Status take whole numbers');
END;

CREATE TRIGGER _Customer_integers_update AFTER UPDATE ON _Customer
WHEN typeof(NEW.uGroup) NOT IN ('integer', 'null')
  OR typeof(NEW.Status) <> 'integer'
BEGIN
    SELECT RAISE(ABORT, 'datatype mismatch: uGroup and Status take whole numbers');
END;
