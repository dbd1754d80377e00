-- .vx files are Vorlix PL scripts; vxls starts for each (lua/vorlix.lua).
local group = vim.api.nvim_create_augroup('vorlix', { clear = true })
vim.api.nvim_create_autocmd({ 'BufRead', 'BufNewFile' }, {
  group = group,
  pattern = '*.[vV][xX]',
  command = 'setfiletype vorlix',
})
vim.api.nvim_create_autocmd('FileType', {
  group = group,
  pattern = 'vorlix',
  callback = function(args)
    if vim.fn.executable(require('vorlix').cmd[1]) == 1 then
      require('vorlix').start(args.buf)
    end
  end,
})
