CREATE TABLE TeShuHaoMa (
    id serial PRIMARY KEY,
    SpecialJuHao citext
)
go
