CREATE TABLE SoftVender (
    Id serial PRIMARY KEY,
    CompanyName citext,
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
