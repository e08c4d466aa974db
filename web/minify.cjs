// Shortens the page's script in place (the names inside its functions and
// what the compressor finds dead), with Debian's terser. Without terser the
// script is left as it is, and the page works the same, a little heavier.
// Usage: node minify.cjs FILE
const fs = require('fs');
const file = process.argv[2];
let terser;
try {
  terser = require('terser');
} catch {
  console.log(`terser not found: ${file} is left unshortened (scripts/deps.sh web installs it)`);
  process.exit(0);
}
terser.minify(fs.readFileSync(file, 'utf8'), { compress: true, mangle: true }).then(
  (result) => fs.writeFileSync(file, result.code),
  (error) => {
    console.error(`${file}: ${error.message}`);
    process.exit(1);
  });
