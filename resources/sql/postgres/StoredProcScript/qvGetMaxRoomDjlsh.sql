CREATE OR REPLACE FUNCTION qvGetMaxRoomDjlsh(OUT nMaxDjlsh integer) AS $$
BEGIN
  SELECT greatest(coalesce((SELECT max(djlsh) FROM RuZhuDengJi), 0),
                  coalesce((SELECT max(djlsh) FROM LvKeJieZhangJiLu), 0))
    INTO nMaxDjlsh;
END;
$$ LANGUAGE plpgsql
go
