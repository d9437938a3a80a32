CREATE TABLE SoftClient (
    Id serial PRIMARY KEY,
    ClientName citext,
    Area citext,
    Address citext,
    PostCode citext,
    PhoneNum citext,
    FaxNum citext,
    WebSite citext,
    Email citext,
    ContactPerson citext
)
go
