-- The demo database: a small shop with related tables, a view, NULLs, long texts, pictures
-- (BLOBs) and one table of 100,000 rows to scroll through.
PRAGMA foreign_keys = ON;
BEGIN;

CREATE TABLE Customers (
    CustomerID  INTEGER PRIMARY KEY,
    CompanyName VARCHAR(60) NOT NULL,
    ContactName VARCHAR(40),
    City        VARCHAR(30),
    Country     VARCHAR(30),
    Phone       VARCHAR(24),
    Notes       TEXT
);

CREATE TABLE Products (
    ProductID    INTEGER PRIMARY KEY,
    ProductName  VARCHAR(60) NOT NULL,
    UnitPrice    NUMERIC(10, 2) NOT NULL,
    UnitsInStock INTEGER,
    Discontinued INTEGER NOT NULL DEFAULT 0,
    Description  TEXT,
    Picture      BLOB
);

CREATE TABLE Orders (
    OrderID     INTEGER PRIMARY KEY,
    CustomerID  INTEGER NOT NULL REFERENCES Customers (CustomerID),
    OrderDate   TIMESTAMP NOT NULL,
    ShippedDate TIMESTAMP,
    ShipCity    VARCHAR(30),
    Comment     VARCHAR(200)
);

CREATE TABLE "Order Details" (
    OrderID   INTEGER NOT NULL REFERENCES Orders (OrderID),
    ProductID INTEGER NOT NULL REFERENCES Products (ProductID),
    UnitPrice NUMERIC(10, 2) NOT NULL,
    Quantity  INTEGER NOT NULL,
    Discount  DOUBLE NOT NULL DEFAULT 0,
    PRIMARY KEY (OrderID, ProductID)
);

CREATE TABLE Readings (
    ReadingID INTEGER PRIMARY KEY,
    Sensor    VARCHAR(20) NOT NULL,
    TakenAt   TIMESTAMP NOT NULL,
    Value     DOUBLE,
    Flagged   INTEGER NOT NULL
);

INSERT INTO Customers VALUES
    (1, 'Alpenblick Feinkost', 'Maria Huber', 'Innsbruck', 'Austria', '+43 512 123456', NULL),
    (2, 'Baltic Traders', 'Jonas Petraitis', 'Klaipeda', 'Lithuania', NULL, 'Pays on delivery.'),
    (3, 'Café Müller', 'Hans Müller', 'München', 'Germany', '+49 89 765432', NULL),
    (4, 'Delta Provisions', NULL, 'Rotterdam', 'Netherlands', '+31 10 2233445', NULL),
    (5, 'Estrela do Norte', 'Ana Sousa', 'Porto', 'Portugal', NULL, NULL),
    (6, 'Fjord & Field', 'Ingrid Solberg', 'Bergen', 'Norway', '+47 55 112233',
        'Ships only between April and October; the winter road is closed. ' ||
        'Keep the crates below 25 kg.'),
    (7, 'Golden Harvest Ltd', 'Peter O''Brien', 'Cork', 'Ireland', '+353 21 4455667', NULL),
    (8, 'Halvex Test Kitchen', 'Sam Lee', NULL, NULL, NULL, 'No orders yet.');

-- Descriptions of several kilobytes and binary pictures (BLOBs) for some products.
INSERT INTO Products VALUES
    (1, 'Alpine Cheese', 18.50, 40, 0, NULL, NULL),
    (2, 'Smoked Sprats', 4.25, 120, 0,
        'Cold-smoked sprats from the Baltic coast. ' ||
        substr(replace(hex(zeroblob(400)), '00',
            'Packed in oil, kept cool, served on dark rye bread with a slice of lemon. '),
            1, 6000),
        -- A picture of 16 x 16 pixels (PNG).
        X'89504E470D0A1A0A0000000D4948445200000010000000100802000000909168360000007C4944415478DA8591810980300C047F1347712447720A47719E187888B1F42A8442BFB9D0FC2B22F6F3766DC7555562D7B359792F660D645B9EB2646601B8FB05CC10D09FD49BA6FB74314BC3D4611FCF5E017D9FFAC90F60A6FFFB0390DF948FC86FCA47E437E523F29BF211F94DF988FCA67C447E533E22BF299F07E013AB503DD8A4D30000000049454E44AE426082'),
    (3, 'Pretzel Mix', 3.10, 0, 1, NULL, NULL),
    (4, 'Stroopwafels', 5.95, 75, 0,
        substr(replace(hex(zeroblob(300)), '00',
            'Two thin waffles with a layer of caramel syrup, best warmed over a cup of coffee. '),
            1, 9000),
        randomblob(2048)),
    (5, 'Port Wine (Tawny)', 22.00, 18, 0, 'Ten years in oak casks.', randomblob(512)),
    (6, 'Cloudberry Jam', 9.80, NULL, 0, NULL, NULL),
    (7, 'Irish Soda Bread', 2.60, 30, 0, '', X'');

INSERT INTO Orders VALUES
    (1001, 1, '2024-01-08 09:15:00', '2024-01-10 14:00:00', 'Innsbruck', NULL),
    (1002, 3, '2024-01-09 11:30:00', '2024-01-12 08:45:00', 'München', 'Leave at the back door'),
    (1003, 2, '2024-02-01 16:05:00', NULL, 'Klaipeda', NULL),
    (1004, 6, '2024-02-14 10:00:00', '2024-02-20 12:30:00', 'Bergen', NULL),
    (1005, 7, '2024-03-03 13:20:00', NULL, NULL, 'Call before delivery'),
    (1006, 3, '2024-03-18 09:00:00', '2024-03-19 17:10:00', 'München', NULL);

INSERT INTO "Order Details" VALUES
    (1001, 1, 18.50, 4, 0),
    (1001, 6, 9.80, 10, 0.05),
    (1002, 3, 3.10, 24, 0),
    (1002, 4, 5.95, 12, 0.1),
    (1003, 2, 4.25, 60, 0),
    (1004, 5, 22.00, 6, 0),
    (1004, 6, 9.80, 2, 0),
    (1005, 7, 2.60, 15, 0),
    (1006, 1, 18.50, 2, 0),
    (1006, 4, 5.95, 8, 0.15);

-- 100,000 rows for scrolling; every 97th reading is missing and every 50th flagged.
INSERT INTO Readings (ReadingID, Sensor, TakenAt, Value, Flagged)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
SELECT i,
       'Sensor ' || char(65 + i % 8),
       datetime('2024-01-01 00:00:00', '+' || (i * 60) || ' seconds'),
       CASE WHEN i % 97 = 0 THEN NULL ELSE round(20 + 5 * sin(i / 500.0) + (i % 13) / 10.0, 2) END,
       CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END
FROM n;

CREATE VIEW OrderTotals AS
SELECT o.OrderID, c.CompanyName, o.OrderDate,
       round(sum(d.UnitPrice * d.Quantity * (1 - d.Discount)), 2) AS Total
FROM Orders o
JOIN Customers c ON c.CustomerID = o.CustomerID
JOIN "Order Details" d ON d.OrderID = o.OrderID
GROUP BY o.OrderID, c.CompanyName, o.OrderDate;

COMMIT;
