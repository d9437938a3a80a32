CREATE TABLE JzStyle (
    Id serial PRIMARY KEY,
    JzStyle citext NOT NULL,
    BZeroYingBu boolean DEFAULT true
)
go
CREATE UNIQUE INDEX UX_JzStyle_JzStyle ON JzStyle (JzStyle)
go
