CREATE TABLE AgreementCustomer (
    Id serial PRIMARY KEY,
    AgreementCode citext NOT NULL,
    JDDX citext,
    SalesMan citext,
    jddxPhone citext,
    jddxEmail citext,
    lxDanWei citext,
    lxRen citext,
    lxPhone citext,
    lxEmail citext,
    JieDaiRen citext,
    jzDanWei citext,
    jzFuZeRen citext,
    Address citext,
    strMemo citext
)
go
CREATE UNIQUE INDEX UX_AgreementCustomer_AgreementCode ON AgreementCustomer (AgreementCode)
go
